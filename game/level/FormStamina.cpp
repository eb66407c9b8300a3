#include "game/level/FormStamina.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/scene/TypeInfo.h"

namespace game {

StaminaSlot MovementStamina(tf::GameObject* form) {
    if (!form) return {};
    tf::BasicBehaviour* b = form->GetComponent<tf::BasicBehaviour>();
    if (!b) return {};
    return {&b->c_Stamina, &b->MaxStamina};
}

namespace {

float* FloatField(const tf::TypeInfo& type, tf::Component* c, const char* name) {
    const tf::FieldInfo* f = type.FindField(name);
    if (!f || !f->type || f->type->kind != tf::FieldKind::Float) return nullptr;
    return static_cast<float*>(f->address(static_cast<void*>(c)));
}

}  // namespace

StaminaSlot FlightStamina(tf::GameObject* form) {
    if (!form) return {};
    for (const auto& c : form->components()) {
        if (dynamic_cast<tf::BasicBehaviour*>(c.get())) continue;
        const tf::TypeInfo* type = tf::TypeRegistry::Find(c->GetTypeName());
        if (!type) continue;
        StaminaSlot s{FloatField(*type, c.get(), "Stamina"),
                      FloatField(*type, c.get(), "maxStamina")};
        if (s) return s;
    }
    return {};
}

bool HandOverStamina(tf::GameObject* from, tf::GameObject* to) {
    StaminaSlot source, target;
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
