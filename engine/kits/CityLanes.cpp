/*
 * Reduces a city to a grid of crossings and answers lane and sidewalk questions by arithmetic on
 * it. The constructor copies the sizes and finds the first crossing, so later changes to the
 * generator are not seen until a new object is built. Lane queries rest on CrossingPoint and
 * Direction, while LoopPoint and BlockAt measure from the same first crossing and pitch.
 */
#include "engine/kits/CityLanes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/kits/CityGenerator.h"

namespace tf {

CityLanes::CityLanes(const CityGenerator& city) {
    m_nx = std::clamp(city.blocksX, 1, 64) + 1;
    m_nz = std::clamp(city.blocksZ, 1, 64) + 1;
    m_block = std::max(8.0f, city.blockSize);
    m_street = std::max(4.0f, city.streetWidth);
    m_pitch = m_block + m_street;
    m_curb = city.sidewalk ? 0.15f : 0;
    // The first crossing lies half a pitch before the centre of block (0, 0) on both axes: with 30
    // m blocks and 20 m streets that is 15 + 10 = 25 m.
    const Vector3 b00 = city.BlockCenter(0, 0);
    m_x0 = b00.x - m_pitch / 2;
    m_z0 = b00.z - m_pitch / 2;
    m_y = b00.y;
    // Lamps and trees stand within 1.3 m of the kerb, buildings from 3 m in.
    m_walkInset = city.sidewalk ? 1.9f : 0.8f;
}

Vector3 CityLanes::CrossingPoint(const Crossing& c) const {
    return {m_x0 + float(c.ix) * m_pitch, m_y, m_z0 + float(c.iz) * m_pitch};
}

// Has length 1 only when the lane's ends are neighbours; the other lane methods use it as a unit
// vector.
Vector3 CityLanes::Direction(const Lane& l) const {
    return {float(l.to.ix - l.from.ix), 0, float(l.to.iz - l.from.iz)};
}

Vector3 CityLanes::LaneStart(const Lane& l) const {
    const Vector3 d = Direction(l);
    return CrossingPoint(l.from) + d * (m_street / 2) + RightOf(d) * laneOffset();
}

Vector3 CityLanes::LaneEnd(const Lane& l) const {
    const Vector3 d = Direction(l);
    return CrossingPoint(l.to) - d * (m_street / 2) + RightOf(d) * laneOffset();
}

std::vector<Lane> CityLanes::AllLanes() const {
    std::vector<Lane> out;
    for (int iz = 0; iz < m_nz; ++iz)
        for (int ix = 0; ix < m_nx; ++ix) {
            const Crossing c{ix, iz};
            // Looking only towards +X and +Z meets each segment once, so 2 x 2 crossings give 4
            // segments and 8 lanes.
            for (const Crossing n : {Crossing{ix + 1, iz}, Crossing{ix, iz + 1}})
                if (Valid(n)) {
                    out.push_back({c, n});
                    out.push_back({n, c});
                }
        }
    return out;
}

std::vector<Lane> CityLanes::Next(const Lane& l) const {
    std::vector<Lane> out;
    const Crossing c = l.to;
    for (const Crossing n : {Crossing{c.ix + 1, c.iz}, Crossing{c.ix - 1, c.iz},
                             Crossing{c.ix, c.iz + 1}, Crossing{c.ix, c.iz - 1}})
        if (Valid(n) && !(n == l.from)) out.push_back({c, n});
    if (out.empty()) out.push_back({c, l.from});
    return out;
}

float CityLanes::Lateral(const Lane& l, const Vector3& p) const {
    const Vector3 d = Direction(l);
    const Vector3 rel = p - CrossingPoint(l.from);
    return rel.x * RightOf(d).x + rel.z * RightOf(d).z - laneOffset();
}

float CityLanes::Along(const Lane& l, const Vector3& p) const {
    const Vector3 d = Direction(l);
    const Vector3 rel = p - LaneStart(l);
    return rel.x * d.x + rel.z * d.z;
}

Vector3 CityLanes::LoopPoint(int ix, int iz, float s) const {
    const float side = m_block - 2 * m_walkInset;
    const float loop = 4 * side;
    s = std::fmod(s, loop);
    // fmod keeps the sign of s: -10 on a loop of 104.8 m becomes 94.8, which is on the last leg.
    if (s < 0) s += loop;
    // Corners of the loop, anticlockwise seen from above, from the block's (-x, -z) corner.
    const Vector3 c = CrossingPoint({ix, iz}) +
                      Vector3(m_street / 2 + m_walkInset, 0, m_street / 2 + m_walkInset);
    const Vector3 corner[4] = {c, c + Vector3(side, 0, 0), c + Vector3(side, 0, side),
                               c + Vector3(0, 0, side)};
    // Rounding can bring s up to the full loop, which would give leg 4 and read past the corners.
    const int leg = std::min(3, int(s / side));
    const float t = (s - float(leg) * side) / side;
    const Vector3 a = corner[leg], b = corner[(leg + 1) % 4];
    return a + (b - a) * t + Vector3(0, m_curb, 0);
}

bool CityLanes::BlockAt(const Vector3& p, int& ix, int& iz) const {
    const float rx = p.x - (m_x0 + m_street / 2), rz = p.z - (m_z0 + m_street / 2);
    // Tested before the casts below, which round towards zero and would put -0.1 in block 0.
    if (rx < 0 || rz < 0) return false;
    ix = int(rx / m_pitch);
    iz = int(rz / m_pitch);
    if (ix >= m_nx - 1 || iz >= m_nz - 1) return false;
    return std::fmod(rx, m_pitch) <= m_block && std::fmod(rz, m_pitch) <= m_block;
}

}  // namespace tf
