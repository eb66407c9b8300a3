// The lanes and sidewalks of a generated city, as plain geometry for traffic and pedestrians.
// Streets form a grid of crossings; a lane is one direction of travel along a street between two
// neighbouring crossings, offset to the right of that direction (traffic keeps to the right).
// A sidewalk loop runs around each block between the kerb props and the buildings.
//
// Built from a CityGenerator's fields and position; the city is assumed axis-aligned and
// unscaled (as the generator lays it out). Knows nothing of scene objects beyond that.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace tf {

class CityGenerator;

// A crossing of the grid: ix along X (0..blocksX), iz along Z (0..blocksZ).
struct Crossing {
    int ix = 0, iz = 0;
    bool operator==(const Crossing&) const = default;
};

// One direction of travel along a street, from crossing `from` to its neighbour `to`.
struct Lane {
    Crossing from, to;
    bool operator==(const Lane&) const = default;
};

class CityLanes {
public:
    CityLanes() = default;
    explicit CityLanes(const CityGenerator& city);

    int crossingsX() const { return m_nx; }
    int crossingsZ() const { return m_nz; }
    int blocksX() const { return m_nx - 1; }
    int blocksZ() const { return m_nz - 1; }
    float streetWidth() const { return m_street; }
    float blockSize() const { return m_block; }
    // Distance of a lane's centre line from its street's centre line.
    float laneOffset() const { return m_street * 0.25f; }
    // Height of the sidewalks' top above the streets.
    float sidewalkHeight() const { return m_curb; }

    Vector3 CrossingPoint(const Crossing& c) const;
    Vector3 Direction(const Lane& l) const;
    // Right of a direction of travel (Y up, left-handed).
    static Vector3 RightOf(const Vector3& dir) { return {dir.z, 0, -dir.x}; }
    // Where the lane leaves its first crossing and enters its last one, on its centre line.
    Vector3 LaneStart(const Lane& l) const;
    Vector3 LaneEnd(const Lane& l) const;
    // Every lane of the city (both directions of every street segment).
    std::vector<Lane> AllLanes() const;
    // Lanes that continue `l` at its last crossing: straight on and the turns; a U-turn only at
    // a dead end.
    std::vector<Lane> Next(const Lane& l) const;
    bool Valid(const Crossing& c) const {
        return c.ix >= 0 && c.iz >= 0 && c.ix < m_nx && c.iz < m_nz;
    }

    // Signed distance of `p` from the centre line of `l` (positive: to the right of travel) and
    // how far along the lane it lies (0 at LaneStart).
    float Lateral(const Lane& l, const Vector3& p) const;
    float Along(const Lane& l, const Vector3& p) const;
    float LaneLength() const { return m_block; }

    // --- sidewalks
    // Distance of the walking line from the block's edge (between the kerb props and the
    // buildings).
    float walkInset() const { return m_walkInset; }
    // Length of one block's loop.
    float LoopLength() const { return 4 * (m_block - 2 * m_walkInset); }
    // A point of block (ix, iz)'s loop at distance `s` along it (wrapping), at sidewalk height.
    Vector3 LoopPoint(int ix, int iz, float s) const;
    // The block a point lies on, or false when it lies on a street or outside the city.
    bool BlockAt(const Vector3& p, int& ix, int& iz) const;

private:
    int m_nx = 0, m_nz = 0;
    float m_x0 = 0, m_z0 = 0;  // the first crossing's centre
    float m_pitch = 50, m_street = 20, m_block = 30, m_curb = 0.15f, m_y = 0;
    float m_walkInset = 1.9f;
};

}  // namespace tf
