// Where a form keeps its stamina, for the hand-over between forms. The ground forms' movement
// manager holds `c_Stamina` / `MaxStamina`; the robot's flight controller holds `Stamina` /
// `maxStamina`.
#pragma once

namespace tf {
class GameObject;
}  // namespace tf

namespace game {

struct StaminaSlot {
    float* reserve = nullptr;
    float* maximum = nullptr;
    explicit operator bool() const { return reserve && maximum; }
};

// The movement manager's stamina on `form`, or an empty slot.
StaminaSlot MovementStamina(tf::GameObject* form);
// The flight controller's stamina on `form`, or an empty slot.
StaminaSlot FlightStamina(tf::GameObject* form);

// Robot to ground form: the flight controller's stamina goes to the movement manager; ground form
// to robot: the other way. Any other pair hands nothing over. True if stamina was handed over.
bool HandOverStamina(tf::GameObject* from, tf::GameObject* to);

}  // namespace game
