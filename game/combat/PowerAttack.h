// Whether a form is in the middle of a power attack. The flag lives on the form's ranged-attack
// component, found by its registered type name and read through its reflected field, so health
// and damage do not depend on how that component is built.
#pragma once

namespace tf {
class GameObject;
}  // namespace tf

namespace game {

inline constexpr const char* kProjectileControllerType = "ProjectileController";
inline constexpr const char* kPowerAttackField = "inPowerAttack";

// True when `object` carries the ranged-attack component and its power-attack flag is raised.
bool InPowerAttack(const tf::GameObject* object);

}  // namespace game
