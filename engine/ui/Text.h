// A UTF-8 label in the UI: font size in canvas units, nine-way alignment, word wrapping, colour
// and an outline. Localised texts write into it through TextTarget.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/loc/TextTarget.h"
#include "engine/scene/AssetRef.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace tf {

class TypeInfo;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextLine {
    std::vector<uint32_t> codepoints;
    float width = 0;  // pixels
};

class Text : public Graphic, public TextTarget {
    TF_COMPONENT(Text)
public:
    static void Reflect(TypeInfo& t);
    Text() { raycastTarget = false; }
    std::string text;
    std::shared_ptr<Font> font;  // null: the bundled default
    AssetRef<Font> fontAsset;    // named in scene data; fills an empty `font` on enable
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;  // false: lines run past the rectangle
    float lineSpacing = 1;
    bool outline = false;
    Color outlineColor{0, 0, 0, 0.85f};
    float outlineDistance = 2;  // canvas units

    void SetDisplayedText(const std::string& t) override { text = t; }
    void OnEnable() override;

    // Lines after wrapping at the current layout, and the pixel size they are set in.
    std::vector<TextLine> LayoutLines(float* pixelSize = nullptr) const;
    void Populate(UiMesh& out) const override;

private:
    Font* ResolveFont() const;
};

}  // namespace tf
