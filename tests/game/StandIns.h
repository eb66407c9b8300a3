// Helpers shared by the combat and locomotion tests: animator controllers built in code and the
// ranged-attack component's power-attack flag, whichever build of that component is linked.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/PowerAttack.h"

namespace game::test {

// Stands in for the ranged-attack component when the game does not register one yet.
class ProjectileController : public tf::Behaviour {
    TF_COMPONENT(ProjectileController)
public:
    bool inPowerAttack = false;
    static void Reflect(tf::TypeInfo& t) {
        t.Field("inPowerAttack", &ProjectileController::inPowerAttack);
    }
};

// Adds the registered ranged-attack component (the real one if the game has it) and returns a
// pointer to its power-attack flag.
inline bool* AddPowerAttackFlag(tf::GameObject* g) {
    const tf::TypeInfo* info = tf::TypeRegistry::Find(kProjectileControllerType);
    if (!info) info = &tf::TypeRegistry::Register<ProjectileController>();
    tf::Component* c = g->AttachComponent(info->Create());
    const tf::FieldInfo* f = info->FindField(kPowerAttackField);
    EXPECT_TRUE(f && f->type->kind == tf::FieldKind::Bool);
    return f ? static_cast<bool*>(f->address(c)) : nullptr;
}

// An animator controller with the given parameters ({"name","type"} pairs as JSON) and one
// clip-less state, registered under `name`.
inline void AddTestController(const std::string& name, const std::string& parametersJson) {
    std::string error;
    auto c = tf::ParseAnimatorController(
        R"({"parameters": )" + parametersJson +
            R"(, "defaultState": "Idle", "states": [{"name": "Idle"}, {"name": "jump"},
               {"name": "Attack"}, {"name": "GunIdle"}]})",
        name, &error);
    ASSERT_TRUE(c) << error;
    tf::AnimAssets::AddController(name, c);
}

}  // namespace game::test
