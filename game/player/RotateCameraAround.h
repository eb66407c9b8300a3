// Keeps its object (a camera, or anything else) circling a point at a steady speed while it looks
// at that point: every frame it turns to face `ObjectLookAt`, then swings about the vertical
// axis through it. The swing follows scaled time, so a frozen game holds it still.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class RotateCameraAround : public tf::Behaviour {
    TF_COMPONENT(RotateCameraAround)
public:
    tf::Ref<tf::Transform> ObjectLookAt;  // looked at and circled; own transform if unset
    float speed = 10;                     // degrees per second of game time

    void Start() override;
    void Update() override;

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
