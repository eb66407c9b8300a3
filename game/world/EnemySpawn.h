// Makes one copy of a template at its own position and rotation when it is created.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class EnemySpawn : public tf::Behaviour {
    TF_COMPONENT(EnemySpawn)
public:
    tf::Ref<tf::GameObject> templateToSpawn;  // required

    void Awake() override;

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
