/*
 * Holds four values that buttons change, and hands them to SaveSystem or takes them back from it.
 * Update writes them to the texts again each frame, so a change or a load needs no refresh call of
 * its own.
 */
#include "game/persist/Player.h"

#include <cstdio>

#include "engine/scene/TypeInfo.h"
#include "game/frontend/UiText.h"
#include "game/persist/SaveSystem.h"

namespace game {

void Player::Reflect(tf::TypeInfo& t) {
    t.Field("level", &Player::level);
    t.Field("health", &Player::health);
    t.Field("xp", &Player::xp);
    t.Field("stamina", &Player::stamina);
    t.Field("txtLevel", &Player::txtLevel);
    t.Field("txtHealth", &Player::txtHealth);
    t.Field("txtStamina", &Player::txtStamina);
    t.Field("txtXp", &Player::txtXp);
    t.Method("SavePlayer", &Player::SavePlayer);
    t.Method("LoadPalyer", &Player::LoadPalyer);
    t.Method("ChangeLevel", &Player::ChangeLevel);
    t.Method("ChangeHealth", &Player::ChangeHealth);
    t.Method("ChangeXp", &Player::ChangeXp);
    t.Method("Changestamina", &Player::Changestamina);
}

void Player::Update() {
    char buf[32];
    // Gives at most six significant digits and drops trailing zeros: 50 shows as "50" and 12.5 as
    // "12.5".
    std::snprintf(buf, sizeof buf, "%g", double(stamina));  // shortest general form
    ui::SetText(txtHealth, std::to_string(health));
    ui::SetText(txtLevel, std::to_string(level));
    ui::SetText(txtStamina, buf);
    ui::SetText(txtXp, std::to_string(xp));
}

void Player::SavePlayer() {
    SaveSystem::SavePlayer(*this);
}

void Player::LoadPalyer() {
    // When nothing could be loaded, the four values stay as they are; a load replaces all of them
    // together.
    if (auto d = SaveSystem::LoadPlayer()) {
        level = d->level;
        health = d->health;
        xp = d->xp;
        stamina = d->stamina;
    }
}

}  // namespace game
