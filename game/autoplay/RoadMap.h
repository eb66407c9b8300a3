// The streets a vehicle can drive, as a navigation mesh of its own: baked from the level's
// static geometry for a body the bus's size, and with a step too low to climb a kerb, so its
// routes keep to the roadway and round the corners wide enough for the bus. Looked up again when
// the walking mesh changes with the scene, the first time a route is asked for; baked only when
// the streets differ from those of the last bake.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace tf {
class NavMeshData;
}  // namespace tf

namespace game::autoplay {

class RoadMap {
public:
    float clearance = 2.5f;  // metres kept from kerbs and walls (half the bus's width and more)
    float climb = 0.1f;      // metres a wheel rolls up: less than a kerb

    // Corners of a drivable route from `from` to the roadway nearest `to` (start and end
    // included); empty when there are no streets here or no way there.
    std::vector<tf::Vector3> Route(const tf::Vector3& from, const tf::Vector3& to);
    // The point of the roadway nearest `p` (within `reach` metres), or `p` itself.
    tf::Vector3 OnRoad(const tf::Vector3& p, float reach = 8);

    bool ready() const { return m_mesh != nullptr; }

private:
    bool Ensure();
    std::shared_ptr<tf::NavMeshData> m_mesh;
    std::weak_ptr<tf::NavMeshData> m_bakedFor;  // the scene's walking mesh at the bake
};

}  // namespace game::autoplay
