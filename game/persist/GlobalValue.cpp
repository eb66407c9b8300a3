/*
 * Maps each property to one PlayerPrefs key, with no cached copy, so a read returns what the
 * preferences hold at that moment. A getter and its setter must keep the same key string, or a
 * stored value would no longer be read back.
 */
#include "game/persist/GlobalValue.h"

#include "engine/platform/PlayerPrefs.h"

using tf::PlayerPrefs;

namespace game {

int GlobalValue::TotalCoins() {
    return PlayerPrefs::GetInt("coins", 0);
}
void GlobalValue::SetTotalCoins(int v) {
    PlayerPrefs::SetInt("coins", v);
}
int GlobalValue::PlayerId() {
    return PlayerPrefs::GetInt("PlayerIndex", 0);
}
void GlobalValue::SetPlayerId(int v) {
    PlayerPrefs::SetInt("PlayerIndex", v);
}
int GlobalValue::CurrentLevel() {
    return PlayerPrefs::GetInt("CurrentLevel", 1);
}
void GlobalValue::SetCurrentLevel(int v) {
    PlayerPrefs::SetInt("CurrentLevel", v);
}
int GlobalValue::WeaponId() {
    return PlayerPrefs::GetInt("WeaponIndex", 0);
}
void GlobalValue::SetWeaponId(int v) {
    PlayerPrefs::SetInt("WeaponIndex", v);
}
int GlobalValue::KickAtk() {
    return PlayerPrefs::GetInt("KickAtk", 0);
}
void GlobalValue::SetKickAtk(int v) {
    PlayerPrefs::SetInt("KickAtk", v);
}
// The key differs from the property name; renaming it would lose values already saved.
int GlobalValue::ShootAtk() {
    return PlayerPrefs::GetInt("ProjectileAtk", 0);
}
void GlobalValue::SetShootAtk(int v) {
    PlayerPrefs::SetInt("ProjectileAtk", v);
}

}  // namespace game
