// Puts its object at the pose of a marker, when a scene binding asks for it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class TransformSceneObject : public tf::Behaviour {
    TF_COMPONENT(TransformSceneObject)
public:
    tf::Ref<tf::GameObject> pos;  // the marker whose world position and rotation are taken

    void ChangePosition();

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
