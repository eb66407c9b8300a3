// The ranged attacks of a player form or of an enemy that shoots the same way: numbered attack
// slots that fire copies of a projectile template from their spawn points, or (power-attack
// slots) show an effect object of the form at its spawn point. A player's slot with a fill image
// cools down after use: its HUD button goes dark, stops responding and refills. The component
// also carries the power-attack flag that makes the player immune, ends power attacks, gives
// movement and the HUD back, and shows or hides a gun model.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/StaticEvent.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

namespace tf {
class TypeInfo;
class VirtualButton;
}  // namespace tf

namespace game {

class AimTargetSource;

// One attack slot.
struct myProjectile {
    tf::Ref<tf::GameObject> shotTemplate;  // normal: template copied per spawn point;
                                           // power attack: the effect object under the form
    std::vector<tf::Ref<tf::Transform>> spawnPoints;
    tf::Ref<tf::Image> Fill_Image;  // cool-down image inside the slot's HUD button; none: no
                                    // cool-down
    float resetTime = 1;            // game seconds to refill from 0 to 1
    bool useActive = false;         // a power-attack slot
    bool CanAttack = false;         // ready; raised on the first frame for slots with an image
    static void Reflect(tf::TypeInfo& t);
};

class ProjectileController : public tf::Behaviour {
    TF_COMPONENT(ProjectileController)
public:
    std::vector<myProjectile> projectiles;
    std::string ShooterTag = "Player";   // "Player" or "Enemy"; anything else shoots nothing
    tf::Ref<tf::Transform> LootAtPoint;  // a player's spawn points look here without a target
    tf::Ref<tf::Transform> ShootMeAt;    // where enemies aim at this form
    tf::Ref<tf::GameObject> GunToBeActivated;
    bool inPowerAttack = false;  // a power attack is in progress: the player is immune

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void Shoot(int index);
    void DeactiveAttack();
    void ActivateGun(int Active);
    // Starts the slot's cool-down; a normal slot's shot also ends a power attack here.
    void DisableButtons(int index);

    bool coolingDown() const { return Reset_Attack; }
    int lastAttack() const { return C_Attack; }

    static void Reflect(tf::TypeInfo& t);

private:
    void ShootAsPlayer(int index);
    void ShootAsEnemy(int index);
    void PowerAttack(int index);
    // The form's chosen aim target, when it has an aim assist and a live target.
    tf::Transform* AimTarget() const;
    void GiveMovementBack();
    // Hides a power-attack slot's effect and puts it back under the form.
    void StowEffect(int index);
    static tf::VirtualButton* ButtonOf(const tf::Image& fill);

    tf::Ref<tf::Component> aim;  // the aim assist of the same object, if any
    bool Reset_Attack = false;   // at least one slot is cooling down
    int C_Attack = 0;            // the slot used last
    tf::SubscriptionId m_attackDisabled = 0;
};

}  // namespace game
