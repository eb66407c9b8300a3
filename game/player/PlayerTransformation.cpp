/*
 * Runs a form switch in two halves. TransformPlayer checks the request, hides the old form and
 * activates a transition object; EndTransformation, called from outside when the effect is over,
 * undoes the staging and passes the new form to the level controller. CurrentTransformation links
 * the halves: while it is set a switch is running, new requests are refused and an end is
 * accepted.
 */
#include "game/player/PlayerTransformation.h"

#include "engine/core/Log.h"
#include "engine/scene/TypeInfo.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"

namespace game {

void PlayerTransformation::Reflect(tf::TypeInfo& t) {
    t.Field("Switcher", &PlayerTransformation::Switcher);
    t.Field("RoboToVehicle", &PlayerTransformation::RoboToVehicle);
    t.Field("RoboToAnimal", &PlayerTransformation::RoboToAnimal);
    t.Field("VehicleToRobo", &PlayerTransformation::VehicleToRobo);
    t.Field("VehicleToAnimal", &PlayerTransformation::VehicleToAnimal);
    t.Field("AnimalToRobo", &PlayerTransformation::AnimalToRobo);
    t.Field("AnimalToVehicle", &PlayerTransformation::AnimalToVehicle);
    t.Field("MainPlayers", &PlayerTransformation::MainPlayers);
    t.Field("OldPlayer", &PlayerTransformation::OldPlayer);
    t.Field("NewPlayer", &PlayerTransformation::NewPlayer);
    t.Method("TransformPlayer", &PlayerTransformation::TransformPlayer);
    t.Method("EndTransformation", &PlayerTransformation::EndTransformation);
    t.Method("shakeCamera", &PlayerTransformation::shakeCamera);
}

void PlayerTransformation::Start() {
    GM = GameManager::ins;
    ins = this;
}

// Looks the controller up again while GM is empty, which covers the case where GameManager::ins
// was not yet set when Start ran.
GameManager* PlayerTransformation::Controller() {
    if (!GM) GM = GameManager::ins;
    return GM.get();
}

tf::Transform* PlayerTransformation::TransitionFor(int oldForm, int newForm) const {
    static constexpr int kForms = 3;
    if (oldForm < 0 || oldForm >= kForms || newForm < 0 || newForm >= kForms) return nullptr;
    // Rows are the old form and columns the new one, so 2 to 0 reads AnimalToRobo. The diagonal is
    // null because a form has no transition to itself. Entries point at the members, so scene
    // assignments are seen at call time.
    const tf::Ref<tf::Transform>* table[kForms][kForms] = {
        {nullptr, &RoboToVehicle, &RoboToAnimal},
        {&VehicleToRobo, nullptr, &VehicleToAnimal},
        {&AnimalToRobo, &AnimalToVehicle, nullptr}};
    const tf::Ref<tf::Transform>* entry = table[oldForm][newForm];
    return entry ? entry->get() : nullptr;
}

void PlayerTransformation::TransformPlayer(int ToPlayer) {
    GameManager* gm = Controller();
    if (!gm) {
        tf::Log::Error("PlayerTransformation: no level controller");
        return;
    }
    if (ToPlayer < 0 || ToPlayer > 2) {
        tf::Log::Warning("PlayerTransformation: ", ToPlayer, " is not a form; ignored");
        return;
    }
    // A second start would overwrite CurrentTransformation, and the first transition object would
    // then never be deactivated.
    if (inTransition()) {
        tf::Log::Info("PlayerTransformation: a switch is already running; ", ToPlayer, " ignored");
        return;
    }
    if (ToPlayer == gm->C_Player) {
        tf::Log::Info("PlayerTransformation: form ", ToPlayer, " is already active; ignored");
        return;
    }
    // This is the last check, and nothing has been changed before it, so a refused request leaves
    // the scene as it was.
    tf::Transform* transition = TransitionFor(gm->C_Player, ToPlayer);
    if (!transition) {
        tf::Log::Warning("PlayerTransformation: no transition from form ", gm->C_Player, " to ",
                         ToPlayer, "; ignored");
        return;
    }

    OldPlayer = gm->C_Player;
    NewPlayer = ToPlayer;
    if (gm->MainCamera) gm->MainCamera->SetActive(false);
    gm->ToggleCanvasHUD(false);
    if (Switcher) Switcher->SetActive(true);
    if (UIManager* ui = UIManager::ins.get(); ui && ui->rootGameplay)
        ui->rootGameplay->SetActive(false);
    // A form without an entry in MainPlayers gives null; the switch still runs, but Switcher stays
    // where it was.
    tf::Transform* old =
        size_t(OldPlayer) < MainPlayers.size() ? MainPlayers[size_t(OldPlayer)].get() : nullptr;
    if (old) {
        old->gameObject()->SetActive(false);
        if (Switcher)
            Switcher->transform()->SetPositionAndRotation(old->position(), old->rotation());
    }

    // Recorded before activation, so that shake or end events from the transition already find it
    // as the running one.
    CurrentTransformation = transition->gameObject();
    tf::Log::Info(CurrentTransformation->name);
    CurrentTransformation->SetActive(true);
}

void PlayerTransformation::shakeCamera() {
    // The search is repeated on every call because each transition object has its own children.
    // With no transition running, the shaker found last is used again.
    if (CurrentTransformation)
        CamShaker = CurrentTransformation->GetComponentInChildren<tf::CameraShaker>();
    if (tf::CameraShaker* s = CamShaker.get()) s->Restart();
}

void PlayerTransformation::EndTransformation() {
    if (!inTransition()) {
        tf::Log::Info("PlayerTransformation: no switch is running; the end is ignored");
        return;
    }
    // The object is deactivated while the reference still exists. Clearing it next means
    // inTransition() is already false when ActivePlayer runs.
    CurrentTransformation->SetActive(false);
    CurrentTransformation = nullptr;
    if (Switcher) Switcher->SetActive(false);
    if (UIManager* ui = UIManager::ins.get(); ui && ui->rootGameplay)
        ui->rootGameplay->SetActive(true);
    if (GameManager* gm = Controller()) gm->ActivePlayer(NewPlayer);
}

}  // namespace game
