// Base of everything the UI draws (images, texts): a colour, whether it takes pointer hits, and
// the geometry it emits for its rectangle. Selectables (buttons, sliders) tint it without
// touching `color`; animation clips drive `color` through ColorTarget.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/ColorTarget.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace tf {

class TypeInfo;

struct UiVertex {
    Vector2 position;  // screen pixels
    Vector2 uv;
    Color color;
};

// Geometry of one graphic: triangles over one texture.
struct UiMesh {
    TexturePtr texture;  // null: white
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddQuad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const Color& c);
    // Sum of triangle areas in square pixels.
    float Area() const;
};

Color operator*(const Color& a, const Color& b);

class Graphic : public Behaviour, public ColorTarget {
public:
    static constexpr const char* kTypeName = "Graphic";
    static void Reflect(TypeInfo& t);
    Graphic() = default;
    Graphic(const Graphic& o) : Behaviour(o), color(o.color), raycastTarget(o.raycastTarget) {}
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    Graphic& operator=(const Graphic& o) {
        Behaviour::operator=(o);
        color = o.color;
        raycastTarget = o.raycastTarget;
        return *this;
    }

    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    // Multiplies `color` when drawn (buttons' state tints).
    Color tint() const { return m_tint; }
    void SetTint(const Color& c) { m_tint = c; }

    RectTransform* rectTransform() const;
    // Fills `out` for the current layout (screen pixels).
    virtual void Populate(UiMesh& out) const = 0;
    // A graphic over more than one texture (a map with its icons) appends further meshes here,
    // drawn in order over the one `Populate` gives.
    virtual void PopulateMore(std::vector<UiMesh>& out) const { (void)out; }

    void SetAnimatedColor(const Color& c) override { color = c; }
    Color GetAnimatedColor() const override { return color; }

private:
    Color m_tint{1, 1, 1, 1};
};

}  // namespace tf
