// The transport vehicle's side of a checkpoint: the passengers seated in it and the cut scene
// that shows them boarding or leaving. While the cut scene plays the level timer is paused and
// the HUD and the main camera are off; its end adds a bonus to the level score and, after a
// drop-off (or a boarding in the mode's first level), reports the delivery.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class PickDropScene : public tf::Behaviour {
    TF_COMPONENT(PickDropScene)
public:
    static constexpr int kBonusMin = 250, kBonusMaxExclusive = 550;

    tf::Ref<tf::GameObject> CutScene;  // the rig with its own camera; off between
    std::vector<tf::Ref<tf::Transform>> SeatedPrisoners;  // shown seated in the vehicle

    void Start() override;

    // Starts the boarding (true) or the leaving (false) cut scene.
    void PlayCutScene(bool PrisonerLoading);
    // Ends it; `droped` after the leaving one.
    void CutSceneEnd(bool droped);
    void SetBusPrisoners(bool active);

    tf::Animator* anim() const { return Anim.get(); }

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Ref<tf::Animator> Anim;  // the rig's, taken at the first frame
};

}  // namespace game
