// A low-poly city grown from a handful of parameters: a ground box with its top at y = 0,
// asphalt streets with lane stripes between blocks, raised sidewalks, buildings of stacked
// boxes with window bands and roof details, street lamps, benches and trees. The same seed
// always gives the same city. Everything is built once under a child named "__generated" in
// Awake; a copy made by Instantiate keeps its copied children and builds nothing.
//
// Layout (in the generator object's local space, centred on its origin): streets of
// `streetWidth` run around every block of `blockSize` x `blockSize`, so the city measures
// blocks * blockSize + (blocks + 1) * streetWidth along each axis.
//
// Draw cost: all buildings share one wall mesh and two window textures; materials differ only
// in colour and in their vertical tiling (one band per floor), so the renderer's batches stay
// at a few dozen for the whole city whatever its size.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace tf {

class TypeInfo;

class CityGenerator : public Behaviour {
    TF_COMPONENT(CityGenerator)
public:
    int blocksX = 6;
    int blocksZ = 6;
    float blockSize = 30;
    float streetWidth = 20;
    float minHeight = 10;
    float maxHeight = 60;
    int seed = 1;
    bool sidewalk = true;
    bool props = true;
    bool colliders = true;
    int layer = 0;  // layer of the generated static geometry

    static void Reflect(TypeInfo& t);

    void Awake() override;
    // Builds the city unless it already has its generated children.
    void Generate();
    // Throws the generated children away (deferred destroy) and builds them again from the
    // current fields.
    void Regenerate();

    // --- layout queries; world space, valid before and after generation
    float sizeX() const;
    float sizeZ() const;
    // Centre of block (ix, iz) at ground level.
    Vector3 BlockCenter(int ix, int iz) const;
    // `count` points at ground level in the middle of streets (on the centre line of a street
    // segment between two crossings, or at a crossing), chosen by `seed`.
    std::vector<Vector3> StreetPoints(int count, uint32_t seed) const;
    // Whether a world point's XZ lies on a street (not on a block).
    bool IsOnStreet(const Vector3& world) const;

    // One building's footprint, for placement code that must stay off them.
    struct Footprint {
        Vector3 center;  // world, at ground level
        Vector3 size;    // world-axis extents (x, height, z)
    };
    // The buildings the current fields produce, in generation order.
    std::vector<Footprint> Buildings() const;
    int buildingCount() const;

private:
    struct Layout;
    void Build();
    Vector3 ToWorld(const Vector3& local) const;
    float streetCenterX(int i) const;
    float streetCenterZ(int i) const;
};

}  // namespace tf
