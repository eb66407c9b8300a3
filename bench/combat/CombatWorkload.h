// The combat workload: the shipped shot and effect templates (the gameplay scene's
// "CombatTemplates" root, loaded on its own), a shooter whose projectile controller fires laser
// bolts (moved every frame) and missiles (swept by physics) down lanes of their own, a wall that
// the lower half of the lanes strike, and free-standing effects (muzzle flashes, sparks,
// explosions, trails) kept alive. A lane whose shot has ended is fired again through the
// controller's Shoot.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace tf {
class World;
}  // namespace tf

namespace game {
class ProjectileController;
}  // namespace game

namespace tf::bench {

struct CombatOptions {
    int lasers = 150;    // lanes of moved laser bolts
    int missiles = 150;  // lanes of swept missiles
    int effects = 50;    // free-standing effects
    // False: shots and effects never end (no wall, endless lifetimes, looping effects), so the
    // measured frames fire and spawn nothing: what is left is the per-frame cost of flight.
    bool refire = true;
};

class CombatWorkload {
public:
    // Registers the types, sets up `world` (null renderer, physics, null audio, scene manager
    // over the shipped content plus the benchmark's scene) and builds the scene. False with
    // `error` when the templates cannot be loaded.
    bool Build(World& world, const CombatOptions& o, std::string& error);

    // Fires up to `maxShots` lanes without a shot in flight (oldest first) and replaces up to
    // `maxEffects` ended effects. Returns the number of objects made.
    int TopUp(int maxShots, int maxEffects);

    int lanes() const { return int(m_lanePositions.size()); }
    int inFlight() const { return lanes() - int(m_free.size()); }
    int liveEffects() const;
    // Live particles over every particle system in the world.
    static long liveParticles();

    // Called by a shot's lane marker when the shot is removed.
    void Ended(int lane);

private:
    GameObject* SpawnFreeEffect(int index);

    CombatOptions m_options;
    game::ProjectileController* m_shooter = nullptr;
    Ref<Transform> m_laserSpawn, m_missileSpawn;
    Ref<GameObject> m_laserTemplate, m_missileTemplate;
    std::vector<Ref<GameObject>> m_effectTemplates;
    std::vector<Vector3> m_lanePositions;  // lasers first, then missiles
    std::vector<int> m_free;               // lanes to fire, oldest first (capacity: every lane)
    std::vector<Ref<GameObject>> m_effects;
    long m_effectsMade = 0;
};

}  // namespace tf::bench
