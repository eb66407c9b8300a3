// The aim assist of a player form: the enemies in range register here (through their
// TargetScript), the one drawn nearest the centre of the screen becomes the target, and the
// crosshair on the HUD is moved onto it. The form's ProjectileController reads the target
// through AimTargetSource and makes its shots seek it.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/combat/AimTargetSource.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class AimAssist : public tf::Behaviour, public AimTargetSource {
    TF_COMPONENT(AimAssist)
public:
    std::vector<tf::Ref<tf::Transform>> screenTargets;  // in range, in the order they came
    tf::Ref<tf::Transform> target;                      // the chosen one; empty: none
    tf::Ref<tf::Image> aimCrosshair;                    // on a screen-space HUD canvas
    tf::Vector2 uiOffset{0, 0};  // world units added to the target's x and y before projecting
    float assistRange = 100;     // how near an enemy must be to the form to register

    void Start() override;
    void Update() override;

    // Index into screenTargets of the entry drawn nearest the screen centre; ties go to the
    // later entry; 0 for an empty list.
    int targetIndex() const;
    bool HasTarget(const tf::Transform* t) const;

    tf::Transform* aimTarget() const override { return target.get(); }

    static void Reflect(tf::TypeInfo& t);

private:
    void PlaceCrosshair();
};

}  // namespace game
