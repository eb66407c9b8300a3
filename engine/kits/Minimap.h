// The minimap: centred on one tracked transform, it maps world points around it into map space
// and lists the markers it shows. A MinimapView on a canvas draws it; the map itself knows
// nothing of screens, so headless runs pay only for what they ask of it.
//
// Map space: the centre is (0, 0), the edge of the shown range is at distance 1, x to the right
// and y up. North-up (the default), world +Z is up and the player's arrow turns; with
// `rotateWithTarget` the map turns so that the target's heading is up.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace tf {

class TypeInfo;
class MinimapMarker;

class Minimap : public Behaviour {
    TF_COMPONENT(Minimap)
public:
    static void Reflect(TypeInfo& t);
    Ref<Transform> target;          // the transform the map is centred on
    float radius = 120;             // metres shown from the centre to the edge
    bool rotateWithTarget = false;  // turn the map with the target instead of the arrow

    void SetTarget(Transform* t) { target = t; }

    // The world point the map is centred on: the target's, or this object's without one.
    Vector3 centre() const;
    // The target's heading in degrees, clockwise from world +Z seen from above (0 without one).
    float heading() const;
    // Where a world point lies in map space (unclamped: beyond the range it lies past 1).
    Vector2 ToMap(const Vector3& world) const;
    // A map-space point back to the world's ground plane (y of the centre).
    Vector3 FromMap(const Vector2& map) const;
    // The player's arrow: degrees clockwise from map-up.
    float arrowAngle() const { return rotateWithTarget ? 0.0f : heading(); }

    // Every marker the map shows now: registered, active and not hidden.
    std::vector<MinimapMarker*> ShownMarkers() const;
};

}  // namespace tf
