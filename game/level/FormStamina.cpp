/*
 * Finds the stamina fields of two different component types and copies them between forms through
 * one common pair of pointers.
 */
#include "game/level/FormStamina.h"

#include "engine/core/GameObject.h"
#include "engine/kits/BasicBehaviour.h"
#include "game/player/FlyControllerC.h"

namespace game {

// The slot points into the live component, so writing through it changes the form; use it at once
// and do not keep it past the component's life.
StaminaSlot MovementStamina(tf::GameObject* form) {
    if (!form) return {};
    tf::BasicBehaviour* b = form->GetComponent<tf::BasicBehaviour>();
    if (!b) return {};
    return {&b->c_Stamina, &b->MaxStamina};
}

StaminaSlot FlightStamina(tf::GameObject* form) {
    if (!form) return {};
    FlyControllerC* f = form->GetComponent<FlyControllerC>();
    if (!f) return {};
    return {&f->Stamina, &f->maxStamina};
}

bool HandOverStamina(tf::GameObject* from, tf::GameObject* to) {
    StaminaSlot source, target;
    // Both slots must exist for a direction to match. Two ground forms have no flight slot on
    // either side and reach the last branch, leaving both unchanged.
    if (StaminaSlot ground = MovementStamina(from), flight = FlightStamina(to); ground && flight) {
        source = ground;
        target = flight;
    } else if (StaminaSlot ground2 = MovementStamina(to), flight2 = FlightStamina(from);
               ground2 && flight2) {
        source = flight2;
        target = ground2;
    } else {
        return false;
    }
    *target.maximum = *source.maximum;
    *target.reserve = *source.reserve;
    return true;
}

}  // namespace game
