// Static accessors of six saved values. The level flow, the screens and the ads address their
// keys directly; these properties keep their own keys and defaults ("CurrentLevel" reads 1 here).
#pragma once

namespace game {

class GlobalValue {
public:
    static int TotalCoins();
    static void SetTotalCoins(int v);
    static int PlayerId();
    static void SetPlayerId(int v);
    static int CurrentLevel();
    static void SetCurrentLevel(int v);
    static int WeaponId();
    static void SetWeaponId(int v);
    static int KickAtk();
    static void SetKickAtk(int v);
    static int ShootAtk();
    static void SetShootAtk(int v);
};

}  // namespace game
