// The switch between the hero's forms (0 robot, 1 vehicle, 2 animal). The old form, its camera,
// the HUD and the gameplay interface are hidden, `Switcher` takes the old form's pose and one of
// six transition objects plays: its animation takes the old form apart and builds the new one,
// shaking the camera through `TransformEvent.ShakeCamera` and finishing through
// `TransformEvent.TransformNow`, after which the level controller activates the new form.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/kits/CameraShaker.h"
#include "game/level/GameManager.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class PlayerTransformation : public tf::Behaviour {
    TF_COMPONENT(PlayerTransformation)
public:
    static inline tf::Ref<PlayerTransformation> ins;  // set on the first frame

    tf::Ref<tf::GameObject> Switcher;  // stands in for the form during a transition
    // The six transition objects, inactive until used.
    tf::Ref<tf::Transform> RoboToVehicle, RoboToAnimal, VehicleToRobo, VehicleToAnimal,
        AnimalToRobo, AnimalToVehicle;
    std::vector<tf::Ref<tf::Transform>> MainPlayers;  // each form's root, by form number
    int OldPlayer = 0;                                // form before the switch
    int NewPlayer = 0;                                // form after the switch

    void Start() override;

    // Starts a switch to form `ToPlayer`. Ignored (with a log line) when it is the current form,
    // not a form number, a transition already runs or there is no transition for the pair: each
    // of these would otherwise leave the game waiting for an end that never comes.
    void TransformPlayer(int ToPlayer);
    // Ends the running switch and hands the new form to the level controller.
    void EndTransformation();
    // Restarts the camera shake of the running transition (or of the last one found).
    void shakeCamera();

    // The transition object for a switch from `oldForm` to `newForm`, or null.
    tf::Transform* TransitionFor(int oldForm, int newForm) const;
    bool inTransition() const { return bool(CurrentTransformation); }
    tf::GameObject* currentTransformation() const { return CurrentTransformation.get(); }
    tf::CameraShaker* camShaker() const { return CamShaker.get(); }

    static void Reflect(tf::TypeInfo& t);

private:
    GameManager* Controller();

    tf::Ref<GameManager> GM;
    tf::Ref<tf::CameraShaker> CamShaker;
    tf::Ref<tf::GameObject> CurrentTransformation;
};

}  // namespace game
