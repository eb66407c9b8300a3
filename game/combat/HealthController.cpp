/*
 * Keeps hit points, the death flag and the bar in step. Awake fills the health and Start finds the
 * components and draws the bar, so health handed over between the two is what the bar first shows.
 * ApplyDamage filters the hit, then runs a hurt step and a death step; a killing blow goes through
 * both. Once isDead is up, further damage is ignored.
 */
#include "game/combat/HealthController.h"

#include "engine/scene/TypeInfo.h"
#include "game/combat/ProjectileController.h"
#include "game/frontend/UIManager.h"
#include "game/level/GameManager.h"

namespace game {

void HealthController::Reflect(tf::TypeInfo& t) {
    t.Field("isPlayer", &HealthController::isPlayer);
    t.Field("isDead", &HealthController::isDead);
    t.Field("CurrentHealth", &HealthController::CurrentHealth);
    t.Field("MaxHealth", &HealthController::MaxHealth);
    t.Field("RewardPoints", &HealthController::RewardPoints);
    t.Field("HurtTrigger", &HealthController::HurtTrigger);
    t.Field("DeathTrigger", &HealthController::DeathTrigger);
    t.Field("OnDead", &HealthController::OnDead);
    t.Field("onReceiveDamage", &HealthController::onReceiveDamage);
    t.Field("HealthCanvas", &HealthController::HealthCanvas);
    t.Field("Health_Bar", &HealthController::Health_Bar);
    t.Method("ApplyDamage", &HealthController::ApplyDamage);
    t.Method("Heal", &HealthController::Heal);
}

// Health is filled here, when the object first becomes active, and not on the first frame: a
// form switched to for the first time is awoken by its activation, then handed the old form's
// health before its first frame, and must keep what it was handed.
void HealthController::Awake() {
    CurrentHealth = MaxHealth;
}

void HealthController::Start() {
    if (!AS) AS = GetComponent<tf::AudioSource>();
    if (!Anim) Anim = GetComponent<tf::Animator>();
    // For a player the HUD's image replaces whatever bar the scene had assigned.
    if (isPlayer && UIManager::ins) Health_Bar = UIManager::ins->imgHealthBar;
    if (Health_Bar) ShowFill(CurrentHealth / MaxHealth);
}

void HealthController::ShowFill(float fill) {
    if (tf::Image* bar = Health_Bar.get()) bar->fillAmount = fill;
}

void HealthController::AddStateValues(tf::StateValues& out) const {
    out.Add(CurrentHealth);
    out.Add(MaxHealth);
    out.Add(isDead);
}

void HealthController::ApplyDamage(int damage) {
    if (isDead) return;
    if (isPlayer) {
        // An immune player drops the hit whole: no health lost, no trigger, no event.
        if (const auto* pc = GetComponent<ProjectileController>(); pc && pc->inPowerAttack) return;
        if (GameManager::levelUpInProgress || GameManager::levelFailInProgress) return;
    }
    // With 30 health, a blow of 45 leaves -15 and still plays the hurt reaction; the death step
    // below then sets health and bar to 0.
    if (CurrentHealth > 0) {
        CurrentHealth -= float(damage);
        if (tf::AudioSource* a = AS.get(); a && a->isPlaying()) a->Stop();
        onReceiveDamage.Invoke();
        if (tf::Animator* a = Anim.get()) a->SetTrigger(HurtTrigger);
        if (!isPlayer)
            if (tf::GameObject* c = HealthCanvas.get(); c && !c->activeSelf()) c->SetActive(true);
        if (Health_Bar) ShowFill(CurrentHealth / MaxHealth);
    }
    // Health is read afresh, because an onReceiveDamage handler may have called Heal in the
    // meantime.
    if (CurrentHealth <= 0 && !isDead) {
        if (tf::Animator* a = Anim.get()) a->SetTrigger(DeathTrigger);
        CurrentHealth = 0;
        // Raised before OnDead is invoked, so a handler that deals damage again returns at the top
        // instead of causing a second death.
        isDead = true;
        if (Health_Bar) ShowFill(0);
        if (tf::GameObject* c = HealthCanvas.get(); c && c->activeSelf()) {
            // A player's active canvas stays visible, and OnDead is raised here in place of the
            // call at the end; either way it is raised once per death.
            if (isPlayer) {
                OnDead.Invoke();
                return;
            }
            c->SetActive(false);
        }
        if (!isPlayer)
            if (GameManager* gm = GameManager::ins.get()) gm->GiveReward(RewardPoints);
        OnDead.Invoke();
    }
}

void HealthController::Heal(float HealPoints) {
    // Capped at full health: 80 of 100 plus 50 gives 100. The death flag is left as it is.
    CurrentHealth = std::min(MaxHealth, CurrentHealth + HealPoints);
    if (Health_Bar) ShowFill(CurrentHealth / MaxHealth);
}

}  // namespace game
