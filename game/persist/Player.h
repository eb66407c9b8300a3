// A small set of player values (level, health, xp, stamina) shown in four texts, saved to and
// loaded from the player record file by buttons.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class Player : public tf::Behaviour {
    TF_COMPONENT(Player)
public:
    int level = 3;
    int health = 40;
    int xp = 10;
    float stamina = 50;
    tf::Ref<tf::Text> txtLevel, txtHealth, txtStamina, txtXp;

    void Update() override;
    void SavePlayer();
    void LoadPalyer();
    void ChangeLevel(int amount) { level += amount; }
    void ChangeHealth(int amount) { health += amount; }
    void ChangeXp(int amount) { xp += amount; }
    void Changestamina(int amount) { stamina += float(amount); }

    static void Reflect(tf::TypeInfo& t);
};

}  // namespace game
