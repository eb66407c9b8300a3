// The damage dealer of a projectile or hit effect: when its mover strikes something it deals a
// random blow, once, to the struck actor if that actor has the opponent's tag, then removes its
// own object. A dealer that never strikes removes itself after a while of game time.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class DamageController : public tf::Behaviour {
    TF_COMPONENT(DamageController)
public:
    std::string OpponentTag = "Enemy";  // the shooter overwrites it when it fires
    int MinDamage = 10;                 // inclusive
    int MaxDamage = 50;                 // exclusive
    float AutoDestructTime = 10;        // game seconds left before removing itself unspent

    void Update() override;

    // The projectile struck `Opponent` (the transform of the collider it hit).
    void ApplyDamage(tf::Transform* Opponent);

    bool spent() const { return AutoDestruct; }

    static void Reflect(tf::TypeInfo& t);

private:
    bool AutoDestruct = false;
};

}  // namespace game
