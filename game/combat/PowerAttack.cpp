/*
 * Finds the flag by name, first the component and then its field, and answers false when either is
 * absent.
 */
#include "game/combat/PowerAttack.h"

#include "engine/scene/TypeInfo.h"

namespace game {

bool InPowerAttack(const tf::GameObject* object) {
    if (!object) return false;
    tf::Component* c = object->GetComponentByTypeName(kProjectileControllerType);
    if (!c) return false;
    const tf::TypeInfo* info = tf::TypeRegistry::Find(c->GetTypeName());
    const tf::FieldInfo* f = info ? info->FindField(kPowerAttackField) : nullptr;
    // The cast below is valid only for a bool field.
    if (!f || f->type->kind != tf::FieldKind::Bool) return false;
    return *static_cast<const bool*>(f->address(c));
}

}  // namespace game
