// The minimap on a canvas: a round (or square) window onto the city's streets around the map's
// target, the player's arrow at its centre and the shown markers at their places, all inside
// the window. Geometry is made only when a frame is drawn with pixels, and the street picture
// only at the first such frame, so headless runs never pay for either.
#pragma once

#include <vector>

#include "engine/kits/CityGenerator.h"
#include "engine/kits/CityMapPicture.h"
#include "engine/ui/Graphic.h"

namespace tf {

class TypeInfo;
class Minimap;
class MinimapMarker;

class MinimapView : public Graphic {
    TF_COMPONENT(MinimapView)
public:
    static void Reflect(TypeInfo& t);
    Ref<Minimap> map;         // empty: the first minimap of the scene
    Ref<CityGenerator> city;  // empty: the first city of the scene; none at all: plain ground
    bool round = true;        // a disc, or a square
    CityMapColors colors;
    Color rimColor{0.06f, 0.08f, 0.1f, 0.9f};
    float rimWidth = 6;  // canvas units
    Color arrowColor{1, 1, 1, 1};
    Color outlineColor{0.05f, 0.05f, 0.07f, 0.95f};  // around the arrow and shape markers
    float arrowSize = 44;                            // canvas units, tip to tail
    int pictureSize = 512;  // texels along the street picture's longer side

    // A marker as drawn: its centre in screen pixels, its size across in pixels and whether it
    // was pulled in to the rim.
    struct Placed {
        MinimapMarker* marker = nullptr;
        Vector2 position{0, 0};
        float size = 0;
        bool onEdge = false;
    };
    // The shown markers inside the window (or pulled to its rim), in drawing order.
    std::vector<Placed> PlaceMarkers() const;
    // The window: its centre and the radius (half side when square) of the map area, in pixels.
    Vector2 windowCentre() const;
    float windowRadius() const;
    // Map space (Minimap::ToMap) to screen pixels.
    Vector2 MapToScreen(const Vector2& m) const;
    // The map this view draws, or null.
    Minimap* resolvedMap() const;
    // The street picture (built on first use); no texture without a city.
    const CityMapPicture& picture() const;
    // Whether the street picture has been made (only frames drawn with pixels make it).
    bool pictureBuilt() const { return m_picture.texture != nullptr; }

    void Populate(UiMesh& out) const override;
    void PopulateMore(std::vector<UiMesh>& out) const override;

private:
    CityGenerator* resolvedCity() const;
    mutable CityMapPicture m_picture;
    mutable Ref<CityGenerator> m_pictureOf;
    mutable bool m_warnedNoMap = false;
};

}  // namespace tf
