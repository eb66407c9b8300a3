/*
 * Takes attack slots through a cycle: Shoot picks the player or enemy path by ShooterTag,
 * DisableButtons empties a slot's image and raises Reset_Attack, and Update refills images until
 * no slot is waiting. Normal slots fire pooled copies, while a power-attack slot sends its one
 * effect object into the world and StowEffect brings it back. C_Attack remembers the last slot,
 * which tells OnDisable and DeactiveAttack whose effect to stow. MyAttackScript raises
 * inPowerAttack; the code here lowers it.
 */
#include "game/combat/ProjectileController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/OnScreenControls.h"
#include "engine/kits/BasicBehaviour.h"
#include "engine/kits/CharacterMotor.h"
#include "engine/kits/Projectile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/TypeInfo.h"
#include "game/combat/AimTargetSource.h"
#include "game/combat/DamageController.h"
#include "game/level/GameManager.h"

namespace game {

void myProjectile::Reflect(tf::TypeInfo& t) {
    t.Field("shotTemplate", &myProjectile::shotTemplate);
    t.Field("spawnPoints", &myProjectile::spawnPoints);
    t.Field("Fill_Image", &myProjectile::Fill_Image);
    t.Field("resetTime", &myProjectile::resetTime);
    t.Field("useActive", &myProjectile::useActive);
    t.Field("CanAttack", &myProjectile::CanAttack);
}

void ProjectileController::Reflect(tf::TypeInfo& t) {
    t.Field("projectiles", &ProjectileController::projectiles);
    t.Field("ShooterTag", &ProjectileController::ShooterTag);
    t.Field("LootAtPoint", &ProjectileController::LootAtPoint);
    t.Field("ShootMeAt", &ProjectileController::ShootMeAt);
    t.Field("GunToBeActivated", &ProjectileController::GunToBeActivated);
    t.Field("inPowerAttack", &ProjectileController::inPowerAttack);
    t.Method("Shoot", &ProjectileController::Shoot);
    t.Method("DeactiveAttack", &ProjectileController::DeactiveAttack);
    t.Method("ActivateGun", &ProjectileController::ActivateGun);
}

// --- lifecycle --------------------------------------------------------------------------------

// The attack-end notification reaches a controller exactly while it is enabled.
void ProjectileController::OnEnable() {
    // The id is kept because OnDisable needs it to unsubscribe.
    m_attackDisabled =
        GameManager::OnAttackDisabled.Subscribe(this, &ProjectileController::DeactiveAttack);
}

// A form switched away in the middle of a power attack must not come back immune and frozen:
// the attack ends here, its effect goes back under the form, movement is given back.
void ProjectileController::OnDisable() {
    GameManager::OnAttackDisabled.Unsubscribe(m_attackDisabled);
    m_attackDisabled = 0;
    if (!inPowerAttack) return;
    inPowerAttack = false;
    // C_Attack starts at 0 even when the slot list is empty, so the range is checked before
    // indexing.
    if (C_Attack >= 0 && size_t(C_Attack) < projectiles.size() &&
        projectiles[size_t(C_Attack)].useActive)
        StowEffect(C_Attack);
    GiveMovementBack();
}

void ProjectileController::Start() {
    // The aim assist is recognised by the interface it implements, not by a concrete type; the
    // first match wins. It is stored as a plain component and cast back in AimTarget.
    for (const auto& c : gameObject()->components())
        if (dynamic_cast<const AimTargetSource*>(c.get())) {
            aim = c.get();
            break;
        }
    // Slots without an image keep the CanAttack value they were set up with, since no cool-down
    // will ever raise it for them.
    for (myProjectile& p : projectiles)
        if (p.Fill_Image) p.CanAttack = true;
}

void ProjectileController::Update() {
    if (!Reset_Attack) return;
    const float dt = tf::Time::deltaTime();
    bool cooling = false;
    for (myProjectile& p : projectiles) {
        tf::Image* fill = p.Fill_Image.get();
        if (!fill) continue;
        if (fill->fillAmount < 1) {
            p.CanAttack = false;
            // With a resetTime of 4 and frames of 0.5 s, each frame adds 0.125 and the eighth one
            // fills the image.
            fill->fillAmount += dt / p.resetTime;
            if (fill->fillAmount >= 1) {
                // Reached only on the frame the refill completes, so the button is switched back
                // on once per cool-down.
                if (tf::VirtualButton* b = ButtonOf(*fill)) b->SetPressBindingEnabled(true);
                fill->fillAmount = 1;
                p.CanAttack = true;
            }
        }
        if (!p.CanAttack) cooling = true;
    }
    // Drops to false once no slot with an image is waiting, and Update then returns at its first
    // line until the next shot.
    Reset_Attack = cooling;
}

// --- operations -------------------------------------------------------------------------------

void ProjectileController::Shoot(int index) {
    if (index < 0 || size_t(index) >= projectiles.size()) {
        tf::Log::Warning("ProjectileController on '", gameObject()->name, "': no attack slot ",
                         index);
        return;
    }
    C_Attack = index;
    if (ShooterTag == "Player")
        ShootAsPlayer(index);
    else if (ShooterTag == "Enemy")
        ShootAsEnemy(index);
}

namespace {

// A copy of the shot at the spawn point, hurting `opponent`, switched on.
void Fire(tf::GameObject& shot, const tf::Transform& at, const char* opponent) {
    tf::GameObject* copy = tf::InstantiatePooled(&shot, at.position(), at.rotation());
    if (!copy) return;
    // The tag goes on the copy, not on the template, so players and enemies can share one shot
    // template.
    if (auto* dealer = copy->GetComponent<DamageController>()) dealer->OpponentTag = opponent;
    if (!copy->activeSelf()) copy->SetActive(true);
}

}  // namespace

void ProjectileController::ShootAsPlayer(int index) {
    myProjectile& slot = projectiles[size_t(index)];
    // A power-attack slot ends here: PowerAttack starts the cool-down itself, and no projectile is
    // fired.
    if (slot.useActive) {
        if (slot.CanAttack) PowerAttack(index);
        return;
    }
    tf::GameObject* shot = slot.shotTemplate.get();
    for (const tf::Ref<tf::Transform>& sp : slot.spawnPoints) {
        tf::Transform* at = sp.get();
        if (!at) continue;
        // This is the fallback aim; a live target found below turns the spawn point again.
        if (const tf::Transform* look = LootAtPoint.get()) at->LookAt(*look);
        // The settings go on the shared template: every later copy inherits them until the
        // next shot writes them again.
        tf::Projectile* flight = shot ? shot->GetComponent<tf::Projectile>() : nullptr;
        if (tf::Transform* target = AimTarget()) {
            at->LookAt(*target);
            if (flight) {
                flight->projectileType = tf::ProjectileType::Seeker;
                flight->FollowSpecific = true;
                flight->SpecifitTarget = target;
            }
        } else if (flight) {
            // Written back explicitly, because a template last fired at a target is still set to
            // Seeker.
            flight->projectileType = tf::ProjectileType::Standard;
            flight->FollowSpecific = false;
        }
        // Has to follow the settings above, as the copy takes its flight mode from the template at
        // this moment.
        if (shot) Fire(*shot, *at, "Enemy");
    }
    // Called once after the loop, so a slot with several spawn points fires them all for a single
    // cool-down.
    DisableButtons(index);
}

void ProjectileController::ShootAsEnemy(int index) {
    myProjectile& slot = projectiles[size_t(index)];
    tf::GameObject* shot = slot.shotTemplate.get();
    // During a transformation no form is active: the shot keeps the spawn point's aim.
    tf::GameObject* player = tf::GameObject::FindWithTag("Player");
    for (const tf::Ref<tf::Transform>& sp : slot.spawnPoints) {
        tf::Transform* at = sp.get();
        if (!at) continue;
        if (player) {
            const auto* pc = player->GetComponent<ProjectileController>();
            // The aim falls back in order: the player's ShootMeAt point, then the centre of a mesh
            // found on the player, then the direction the spawn point already has.
            if (const tf::Transform* aimAt = pc ? pc->ShootMeAt.get() : nullptr) {
                at->LookAt(*aimAt);
                tf::Log::Info("shoot at me");
            } else if (const auto* r = player->GetComponentInChildren<tf::MeshRenderer>()) {
                at->LookAt(r->bounds().center);
                tf::Log::Info("shoot rend");
            }
        }
        if (shot) Fire(*shot, *at, "Player");
    }
}

// Uses the slot's effect object itself, not a copy. The effect is placed, switched on and then
// detached. inPowerAttack stays raised, since DisableButtons leaves it alone for these slots;
// DeactiveAttack or OnDisable ends the attack.
void ProjectileController::PowerAttack(int index) {
    C_Attack = index;
    myProjectile& slot = projectiles[size_t(index)];
    if (tf::GameObject* effect = slot.shotTemplate.get()) {
        if (!slot.spawnPoints.empty())
            if (const tf::Transform* at = slot.spawnPoints.front().get())
                effect->transform()->SetPosition(at->position());
        effect->SetActive(true);
        // Released into the world, so the blast stays where it went off.
        effect->transform()->SetParent(nullptr, true);
    }
    DisableButtons(index);
}

void ProjectileController::DisableButtons(int index) {
    if (index < 0 || size_t(index) >= projectiles.size()) return;
    myProjectile& slot = projectiles[size_t(index)];
    tf::Image* fill = slot.Fill_Image.get();
    // A slot without an image has no cool-down, and its shot leaves the power-attack flag
    // untouched.
    if (!fill) return;
    fill->fillAmount = 0;
    slot.CanAttack = false;
    if (tf::VirtualButton* b = ButtonOf(*fill)) b->SetPressBindingEnabled(false);
    // For a normal slot the shot is the end of the attack, so immunity and the freeze stop here. A
    // power-attack slot's effect has only just begun.
    if (!slot.useActive) {
        inPowerAttack = false;
        GiveMovementBack();
    }
    // Wakes Update, which would otherwise skip the refill.
    Reset_Attack = true;
}

// Lowers the flag and stows the effect for any shooter, before the tag is looked at.
void ProjectileController::DeactiveAttack() {
    inPowerAttack = false;
    if (C_Attack >= 0 && size_t(C_Attack) < projectiles.size() &&
        projectiles[size_t(C_Attack)].useActive)
        StowEffect(C_Attack);
    // The notification reaches enemies' controllers too; only a player's gives the HUD and
    // movement back.
    if (ShooterTag != "Player") return;
    GameManager* gm = GameManager::ins.get();
    // While a level-up or level-fail is running, the HUD and movement stay as they are, although
    // the attack itself has ended.
    if (gm && !GameManager::levelUpInProgress && !GameManager::levelFailInProgress) {
        gm->ToggleCanvasHUD(true);
        GiveMovementBack();
    }
}

void ProjectileController::ActivateGun(int Active) {
    tf::GameObject* gun = GunToBeActivated.get();
    if (!gun) return;
    // The argument runs 0 for show and 1 for hide; other values do nothing. Hiding the gun also
    // gives movement back.
    if (Active == 0) {
        gun->SetActive(true);
    } else if (Active == 1) {
        gun->SetActive(false);
        GiveMovementBack();
    }
}

// --- helpers ----------------------------------------------------------------------------------

tf::Transform* ProjectileController::AimTarget() const {
    // A missing aim assist gives a null cast, which ends as no target.
    const auto* source = dynamic_cast<const AimTargetSource*>(aim.get());
    tf::Transform* target = source ? source->aimTarget() : nullptr;
    // A target that is gone, or switched off, is no target.
    if (!target || !target->gameObject()->activeInHierarchy()) return nullptr;
    return target;
}

// Undoes the freeze of StartPowerAttack. Both switches are set every time, because some attacks
// stop the motor and others do not.
void ProjectileController::GiveMovementBack() {
    if (auto* manager = GetComponent<tf::BasicBehaviour>()) manager->FreezeMovement = false;
    if (auto* motor = GetComponent<tf::CharacterMotor>()) motor->canControl = true;
}

// The index must already be in range; both callers check it first.
void ProjectileController::StowEffect(int index) {
    tf::GameObject* effect = projectiles[size_t(index)].shotTemplate.get();
    if (!effect) return;
    effect->SetActive(false);
    if (gameObject()->beingDestroyed()) {
        // The form is going: an effect released into the world goes with it.
        if (effect->transform()->parent() == nullptr) tf::Destroy(effect);
        return;
    }
    // Back under the form, the hidden effect travels with it until PowerAttack releases it again.
    effect->transform()->SetParent(transform(), true);
}

// The image sits inside its button, so the search goes upward; callers check for null.
tf::VirtualButton* ProjectileController::ButtonOf(const tf::Image& fill) {
    return fill.gameObject()->GetComponentInParent<tf::VirtualButton>();
}

}  // namespace game
