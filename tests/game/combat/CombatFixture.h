// A gameplay level built in code with the touch-control layer installed, and the pieces combat
// tests shoot with: shot templates, forms with attack slots and HUD buttons, aim targets.
#pragma once

#include <string>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/OnScreenControls.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/kits/Projectile.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Image.h"
#include "game/combat/AimTargetSource.h"
#include "game/combat/DamageController.h"
#include "game/combat/ProjectileController.h"
#include "tests/game/GameFixture.h"

namespace game::test {

// The aim assist as the shooter sees it: a chosen target or none.
class TestAim : public tf::Behaviour, public AimTargetSource {
    TF_COMPONENT(TestAim)
public:
    tf::Ref<tf::Transform> target;
    tf::Transform* aimTarget() const override { return target.get(); }
};

class CombatFixture : public GameFixture {
protected:
    tf::ScriptedInput* input = nullptr;

    CombatFixture() {
        input = &tf::InputSystem::Install(world).scripted();
        StartLevel({.target = 100000});
    }

    // An inactive template with the effects layer's projectile and a damage dealer.
    tf::GameObject* ShotTemplate(const std::string& name = "Bolt") {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->SetActive(false);
        auto* p = g->AddComponent<tf::Projectile>();
        p->speed = 0;
        p->lifetime = 100;
        g->AddComponent<DamageController>()->OpponentTag = "Nobody";
        return g;
    }

    // A HUD button (the touch layer's) holding a cool-down image; returns the image.
    tf::Image* CoolDownButton(const std::string& name, tf::VirtualButton** buttonOut = nullptr) {
        tf::GameObject* b = tf::GameObject::Create(name);
        auto* vb = b->AddComponent<tf::VirtualButton>();
        vb->keyCode = 104;
        tf::GameObject* fill = tf::GameObject::Create("Fill");
        fill->transform()->SetParent(b->transform());
        if (buttonOut) *buttonOut = vb;
        return fill->AddComponent<tf::Image>();
    }

    tf::Transform* SpawnPoint(tf::GameObject* form, const tf::Vector3& local) {
        tf::GameObject* g = tf::GameObject::Create("Spawn");
        g->transform()->SetParent(form->transform());
        g->transform()->SetLocalPosition(local);
        return g->transform();
    }

    // A form tagged `tag` with a controller, a movement manager and a motor, made inactive,
    // set up by `setUp`, then activated and started.
    template <class F>
    ProjectileController* MakeShooter(const std::string& tag, F&& setUp) {
        tf::GameObject* g = tf::GameObject::Create(tag + "Form");
        g->tag = tag;
        g->SetActive(false);
        g->AddComponent<tf::CharacterController>();
        g->AddComponent<tf::CharacterMotor>();
        g->AddComponent<tf::BasicBehaviour>();
        auto* pc = g->AddComponent<ProjectileController>();
        pc->ShooterTag = tag;
        setUp(*pc);
        g->SetActive(true);
        Step();
        return pc;
    }

    static int Live(const std::string& name) {
        int n = 0;
        for (tf::GameObject* g : tf::World::Current().objects())
            if (g->name == name && g->activeInHierarchy()) ++n;
        return n;
    }
    static bool Frozen(const ProjectileController* pc) {
        return pc->GetComponent<tf::BasicBehaviour>()->FreezeMovement;
    }
    static bool MotorOn(const ProjectileController* pc) {
        return pc->GetComponent<tf::CharacterMotor>()->canControl;
    }
    static void Freeze(ProjectileController* pc) {
        pc->GetComponent<tf::BasicBehaviour>()->FreezeMovement = true;
        pc->GetComponent<tf::CharacterMotor>()->canControl = false;
    }
};

}  // namespace game::test
