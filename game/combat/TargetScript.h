// Marks an enemy as something to aim at. Every frame it measures the enemy against the active
// player form (distance) and the main camera (angle off the view direction), and registers the
// enemy with that form's AimAssist while it is near enough and in front, or takes it out again.
// It sits in the enemy's hierarchy; the transform it registers is its own, so a child placed at
// the enemy's chest is what the crosshair and the shots aim at.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "game/combat/AimAssist.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class TargetScript : public tf::Behaviour {
    TF_COMPONENT(TargetScript)
public:
    static constexpr float kConeDegrees = 27;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void AddTarget();
    // Takes the enemy out of the form's list (when there) and clears the chosen target.
    void RemoveTarget();

    bool usesAim() const { return UsesAim; }
    bool inRange() const { return isInRange; }
    AimAssist* aimAssist() const { return aim.get(); }

    static void Reflect(tf::TypeInfo& t);

private:
    // Takes the level controller's active form; false while there is no live controller.
    bool TakeForm();

    tf::Ref<AimAssist> aim;
    tf::Ref<tf::GameObject> player;
    int cPlayer = 0;
    bool UsesAim = false;
    bool formPending = true;  // no form taken yet: the level controller was not there
    float dist = 0;
    float angle = 0;
    bool isInRange = false;
};

}  // namespace game
