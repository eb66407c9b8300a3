// Walking and flying controller of the robot form. On the ground it drives the character motor at
// `normalSpeed`; the take-off key (or a boost) lifts it off for a second, after which the motor's
// gravity is off and the robot flies along its camera rig's heading: forward input drives it,
// keys U and I climb and descend (and land near the ground), the horizontal axis banks it while
// the rig turns it, and "Sprint" trades stamina for speed with a widening field of view. A ray
// down measures the height above ground; the other forms' switch buttons are only enabled near
// the ground. Also offers the hurt, death-in-the-air and destruction reactions for event lists.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/StateHash.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/kits/OrbitCameraRig.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class FlyControllerC : public tf::Behaviour, public tf::StateValueSource {
    TF_COMPONENT(FlyControllerC)
public:
    static constexpr int kTakeOffKey = 117;  // U: take off when pressed, climb while held
    static constexpr int kDescendKey = 105;  // I: descend, and land near the ground

    float Stamina = 100;          // boost reserve; full when the form is made, kept across switches
    float maxStamina = 100;       // full reserve
    float normalSpeed = 2;        // forward speed when not boosting, units per second
    float BoostSpeed = 10;        // forward speed while boosting
    float BackSpeed = 10;         // speed while the forward axis is negative
    float TurnSpeed = 5;          // handed to the camera rig on the first frame
    float MaxFlyHeight = 40;      // world height above which climbing stops
    float MaxGroundDistance = 5;  // height above ground for landing and switching forms
    float TurnAngle = 30;         // bank and climb/dive pitch, degrees
    tf::Ref<tf::Camera> MyCam;    // carries the camera rig; its field of view is animated
    std::vector<tf::Ref<tf::Transform>> SpeedParticles;  // shown while boosting
    tf::Ref<tf::GameObject> BlastEffect;                 // shown when the robot is destroyed
    bool Freeze = false;                                 // stops all control
    tf::Ref<tf::Animator> Anim;
    tf::Ref<tf::Image> StaminaBar;             // the HUD's stamina bar once the hub exists
    tf::Ref<tf::Transform> GrountDetectPoint;  // origin of the ground ray
    bool isFlying = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    // The boost reserve, for the state hash.
    void AddStateValues(tf::StateValues& out) const override;

    // Event-list reactions.
    void HurtMe();
    void WasDeadInAir();
    void DestroyShip();
    // Enables or disables every form's switch button except the active form's.
    void activeDeactiveBtns(bool active);

    // Read-outs for the HUD and tests.
    float groundDistanceNow() const { return groundDistance; }
    float fieldOfView() const { return fov; }
    float pitch() const { return xRotation; }
    float bank() const { return Turn; }
    float currentSpeed() const { return c_Speed; }
    bool boosting() const { return inBoost; }
    bool soaring() const { return isSoaring; }
    bool switchingAllowed() const { return canChange; }

    static void Reflect(tf::TypeInfo& t);

private:
    void ToggleFlyMode();
    void CheckGroundDistance();
    void Boost(float dt);
    void ClimbAndDescend(float dt);
    void Pitch(float dt);
    void Bank(float dt);
    void SetGravity(float g);

    int groundLayer = 1;  // the default layer only
    float GoUp = 0;       // vertical move: 2 climbing, -2 descending
    float xRotation = 0;  // pitch; positive tips the nose down
    float Turn = 0;       // bank
    bool GotoIdleX = false;
    bool GotoIdleZ = false;
    float c_Speed = 0;
    bool inBoost = false;
    float fov = 40;
    float groundDistance = 0;
    bool canChange = false;
    bool isSoaring = false;
    float tempSoaring = 0;
    float verticleInput = 0;
    float HorizontalInput = 0;
    tf::Vector3 directionVector{0, 0, 0};
    tf::Quaternion moveRot{1, 0, 0, 0};
    tf::Ref<tf::CharacterMotor> motor;
    tf::Ref<tf::CharacterController> controller;
    tf::Ref<tf::OrbitCameraRig> Cam;
};

}  // namespace game
