// Third-person movement manager of a ground form: turns the "Horizontal" / "Vertical" axes into
// movement relative to the camera (through the CharacterMotor on the same object, when there is
// one), turns the form to face where it goes, jumps on the "Jump" button, sprints while the
// "Sprint" button is held or the run key has switched running on, as long as stamina lasts, and
// shows the stamina reserve on a filled bar. `FreezeMovement` stops all of it (attacks set it).
// The bar is taken at creation from a provider the game installs (its HUD's stamina bar).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/StateHash.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

namespace tf {

class TypeInfo;
class CharacterMotor;
class Animator;

class BasicBehaviour : public Behaviour, public StateValueSource {
    TF_COMPONENT(BasicBehaviour)
public:
    bool FreezeMovement = false;
    float MaxStamina = 100;
    float c_Stamina = 100;
    float staminaDrain = 20;  // per second of sprinting
    float staminaRegen = 10;  // per second otherwise
    float walkSpeed = 4;
    float runSpeed = 8;
    float sprintSpeed = 12;
    float turnSmoothing = 360;         // degrees per second
    Ref<Transform> playerCamera;       // movement is relative to it; empty: the form's own axes
    Ref<Image> staminaBar;             // taken from the provider at creation
    std::string speedFloat = "Speed";  // animator float given the planar speed; empty: none
    std::string sprintButton = "Sprint";
    int runKey = 0;                    // emulated key that toggles running; 0: none
    std::string jumpButton = "Jump";   // held: the motor jumps; empty: no jumping
    std::string jumpTrigger = "jump";  // animator trigger fired when the jump button goes down

    // Where created managers take their stamina bar from; null: none.
    using BarProvider = std::function<Image*()>;
    static void SetStaminaBarProvider(BarProvider provider);

    void Awake() override;
    void Start() override;
    void Update() override;

    bool sprinting() const { return m_sprinting; }
    bool running() const { return m_running; }
    // The stamina reserve, for the state hash.
    void AddStateValues(StateValues& out) const override;
    static void Reflect(TypeInfo& t);

private:
    void ShowStamina();

    static inline BarProvider s_barProvider;
    Ref<CharacterMotor> m_motor;
    Ref<Animator> m_animator;
    bool m_sprinting = false;
    bool m_running = false;
};

}  // namespace tf
