// A top-down picture of a generated city for maps: streets, blocks and building footprints over
// the ground around the city, north (world +Z) in the top row. Drawn once on the CPU; a map
// shows a moving window of it.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace tf {

class CityGenerator;
class TypeInfo;

struct CityMapColors {
    Color ground{0.16f, 0.2f, 0.22f, 1};    // outside the city
    Color block{0.33f, 0.36f, 0.38f, 1};    // pavements and yards
    Color street{0.84f, 0.8f, 0.7f, 1};     // the roads
    Color building{0.5f, 0.54f, 0.56f, 1};  // roofs seen from above
    static void Reflect(TypeInfo& t);
};

struct CityMapPicture {
    TexturePtr texture;
    Vector2 worldMin{0, 0}, worldMax{1, 1};  // the world XZ rectangle the picture covers

    // Texture coordinates of a world point (v down the picture, as textures run).
    Vector2 UvAt(const Vector3& world) const;
};

// `pixels` along the longer side (clamped to 16..2048); `margin` metres of ground around the
// city so that the picture's edge, repeated beyond it, is plain ground.
CityMapPicture DrawCityMap(const CityGenerator& city, const CityMapColors& colors, int pixels,
                           float margin);

}  // namespace tf
