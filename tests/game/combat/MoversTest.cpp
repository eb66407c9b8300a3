// The projectile movers: the physics projectile that sweeps the coming step, and the projectile
// moved per frame with an aim error; both hand the struck object to their damage dealer once.
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/ETFXProjectileScript.h"
#include "game/combat/HealthController.h"
#include "game/combat/ProjectileMoveScript.h"
#include "tests/game/combat/CombatFixture.h"

namespace game::test {
namespace {

// Builds targets, effect templates and the swept projectile. Every projectile made by these
// fixtures hunts the tag "Enemy", so a target's tag alone decides whether a hit hurts it.
class Movers : public CombatFixture {
protected:
    // A target with health, tagged `tag`, a box of 2 x 4 x 2 around (0, 2, z).
    HealthController* Target(const std::string& tag, float z) {
        tf::GameObject* g = tf::GameObject::Create(tag + "Dummy");
        g->tag = tag;
        g->transform()->SetPosition({0, 2, z});
        g->AddComponent<tf::BoxCollider>()->SetSize({2, 4, 2});
        auto* h = g->AddComponent<HealthController>();
        h->MaxHealth = 1000;
        // The object is active when the component is added, so health is written by hand instead
        // of relying on MaxHealth being known in time.
        h->CurrentHealth = 1000;
        return h;
    }

    // An inactive template that does not loop. Copies carry the name with "(Clone)" added, which
    // is how the tests find and count them.
    static tf::GameObject* Effect(const std::string& name, float duration = 0.5f) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->SetActive(false);
        auto* ps = g->AddComponent<tf::ParticleSystem>();
        ps->duration = duration;
        ps->loop = false;
        return g;
    }

    // A swept projectile at (0, 2, 0) heading +z, not yet active.
    ETFXProjectileScript* Swept(bool ownSphere = false) {
        tf::GameObject* g = tf::GameObject::Create("Missile");
        g->SetActive(false);
        g->transform()->SetPosition({0, 2, 0});
        auto* rb = g->AddComponent<tf::Rigidbody>();
        rb->SetUseGravity(false);
        // A body flies only with a solid collider; a box leaves the sweep its own radius.
        if (ownSphere)
            g->AddComponent<tf::SphereCollider>()->SetRadius(0.25f);
        else
            g->AddComponent<tf::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        g->AddComponent<DamageController>()->OpponentTag = "Enemy";
        auto* m = g->AddComponent<ETFXProjectileScript>();
        tf::GameObject* visual = Effect("Visual", 5);
        tf::GameObject* trail = Effect("SmokeTrail", 5);
        // The trail is active under an inactive visual: it stays dark in the template and runs as
        // soon as the visual above it is switched on.
        trail->transform()->SetParent(visual->transform());
        trail->SetActive(true);
        m->projectileParticle = visual;
        m->impactParticle = Effect("Impact");
        return m;
    }
};

TEST_F(Movers, ASweptProjectileFliesAt25AndStopsOffTheSurfaceItHits) {
    HealthController* enemy = Target("Enemy", 10.2f);  // its face at z = 9.2
    ETFXProjectileScript* m = Swept();
    tf::Ref<tf::GameObject> shot = m->gameObject();
    shot->SetActive(true);
    Step(2);
    ASSERT_TRUE(shot);
    // The speed comes from the projectile script; the fixture sets no velocity.
    EXPECT_NEAR(glm::length(shot->GetComponent<tf::Rigidbody>()->velocity()), 25, 1e-3f);
    tf::Ref<tf::GameObject> trail;
    // The last match wins, so among several objects of this name the one latest in the world's
    // list is followed.
    for (tf::GameObject* g : world.objects())
        if (g->name == "SmokeTrail") trail = g;
    ASSERT_TRUE(trail);
    // At 25 units a second this covers 12.5 units, more than the 9.2 to the target's face.
    Run(0.5f);
    EXPECT_FALSE(shot);
    EXPECT_LT(enemy->CurrentHealth, 1000);
    tf::GameObject* impact = nullptr;
    for (tf::GameObject* g : world.objects())
        if (g->name == "Impact(Clone)") impact = g;
    // The expected place is the face at 9.2 less 0.15, so 9.05. The normal points back at the
    // shooter, along -z.
    ASSERT_NE(impact, nullptr);
    // Placed 0.15 off the face, its up axis along the face's normal.
    EXPECT_NEAR(impact->transform()->position().z, 9.05f, 1e-3f);
    EXPECT_NEAR(glm::length(impact->transform()->up() - tf::Vector3(0, 0, -1)), 0, 1e-3f);
    ASSERT_TRUE(trail);  // released: it finishes where the hit was
    EXPECT_EQ(trail->transform()->parent(), nullptr);
    // The trail's particle system lasts 5 seconds, yet the trail is gone after about 2, so its
    // release gives it a time limit of its own.
    Run(2.1f);
    EXPECT_FALSE(trail);
    Run(1.5f);
    EXPECT_EQ(Live("Impact(Clone)"), 0);
}

TEST_F(Movers, ARecycledSweptProjectileFliesAndHitsAsTheFirstCopyDid) {
    HealthController* enemy = Target("Enemy", 10.2f);
    tf::GameObject* tpl = Swept()->gameObject();  // stays inactive: the template
    // What one flight leaves to compare: the position before each step, where the impact appeared
    // (0 if none did) and the health it cost.
    struct Flight {
        std::vector<float> z;
        float impactZ = 0;
        int lost = 0;
    };
    auto fly = [&](tf::GameObject*& made) {
        Flight f;
        const int before = enemy->CurrentHealth;
        // The quaternion is written w first, so this is no rotation and the copy heads along +z.
        made = world.InstantiatePooled(*tpl, tf::Vector3(0, 2, 0), tf::Quaternion(1, 0, 0, 0));
        made->SetActive(true);
        tf::Ref<tf::GameObject> shot = made;
        // Ends when the shot is gone; the cap of 40 steps keeps a shot that misses from looping
        // forever.
        for (int i = 0; i < 40 && shot; ++i) {
            f.z.push_back(shot->transform()->position().z);
            Step();
        }
        EXPECT_FALSE(shot);
        for (tf::GameObject* g : world.objects())
            if (g->name == "Impact(Clone)") f.impactZ = g->transform()->position().z;
        f.lost = before - enemy->CurrentHealth;
        // The wait also keeps the flights apart: an impact left over from the first could be taken
        // for the second's.
        Run(4);  // the trail and the impact end
        return f;
    };
    tf::GameObject* first = nullptr;
    tf::GameObject* second = nullptr;
    Flight a = fly(first);
    EXPECT_EQ(world.PooledCopies(*tpl), 1u);
    Flight b = fly(second);
    EXPECT_EQ(second, first);  // the first copy's objects, refilled
    // Compared exactly, step by step. Any velocity or timer left over from the first flight would
    // move at least one of these positions.
    EXPECT_EQ(b.z, a.z);
    EXPECT_NEAR(a.impactZ, 9.05f, 1e-3f);
    EXPECT_EQ(b.impactZ, a.impactZ);
    // Damage is drawn at random for each hit, so the two losses are only required to be above
    // zero, not equal.
    EXPECT_GT(a.lost, 0);
    EXPECT_GT(b.lost, 0);
    EXPECT_EQ(Live("Impact(Clone)"), 0);
}

TEST_F(Movers, TheSweepUsesTheOwnSphereOrRadiusOneAndAnyHitSpendsTheProjectile) {
    struct Case {
        bool ownSphere;
        bool spent;
    };
    // The box reaches 1 unit from its centre at x = 1.6, so its near side is at x = 0.6. A sweep
    // of radius 1 touches it; the projectile's own sphere of 0.25 passes by.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        // A player (the wrong tag) 0.6 units beside the path.
        HealthController* player = Target("Player", 10.2f);
        player->transform()->SetPosition({1.6f, 2, 10.2f});
        ETFXProjectileScript* m = Swept(c.ownSphere);
        tf::Ref<tf::GameObject> shot = m->gameObject();
        shot->SetActive(true);
        Run(0.6f);
        EXPECT_EQ(!shot, c.spent) << c.ownSphere;
        // In the first case the projectile is spent on the player, yet the wrong tag keeps the
        // health whole: stopping and hurting are separate decisions.
        EXPECT_EQ(player->CurrentHealth, 1000) << c.ownSphere;
        if (shot) {
            // The box ends at z = 11.2, so a shot beyond 12 has fully passed it.
            EXPECT_GT(shot->transform()->position().z, 12) << c.ownSphere;
            tf::Destroy(shot.get());
        }
        tf::Destroy(player->gameObject());
        // Lets both removals take effect before the next case puts a new player in the same place.
        Step();
    }
}

TEST_F(Movers, ASeekingProjectileKeepsTheVelocityItsFlightGivesIt) {
    ETFXProjectileScript* m = Swept();
    auto* flight = m->gameObject()->AddComponent<tf::Projectile>();
    flight->projectileType = tf::ProjectileType::Seeker;
    flight->speed = 8;
    flight->seekTag = "";
    m->gameObject()->SetActive(true);
    Step(3);
    auto* rb = m->GetComponent<tf::Rigidbody>();
    // 8 is the flight component's speed. The script's own 25 here would mean that it had
    // overwritten a velocity it should leave alone.
    EXPECT_NEAR(glm::length(rb->velocity()), 8, 1e-3f);
    // Turned by hand, it faces along its velocity at the next step.
    rb->SetVelocity({8, 0, 0});
    Step();
    EXPECT_NEAR(glm::length(m->transform()->forward() - tf::Vector3(1, 0, 0)), 0, 1e-3f);
}

// A moved projectile at (0, 2, 0) heading +z.
class Moved : public Movers {
protected:
    // Returned inactive, so that a test can still add a hit effect or trails before the first
    // frame reads them.
    ProjectileMoveScript* Bolt(float speed, float accuracy) {
        tf::GameObject* g = tf::GameObject::Create("Bolt");
        g->SetActive(false);
        g->transform()->SetPosition({0, 2, 0});
        g->AddComponent<tf::SphereCollider>()->SetRadius(0.2f);
        g->AddComponent<tf::Rigidbody>()->SetUseGravity(false);
        g->AddComponent<DamageController>()->OpponentTag = "Enemy";
        auto* m = g->AddComponent<ProjectileMoveScript>();
        m->speed = speed;
        m->accuracy = accuracy;
        return m;
    }
};

TEST_F(Moved, AccuracyBoundsTheAimErrorOnTheUpAndSideAxes) {
    struct Case {
        float accuracy, bound;
    };
    // Accuracy 100 allows no error; 90 allows up to 0.1 on each axis, the tenth that is missing.
    for (const Case& c : {Case{100, 0}, Case{90, 0.1f}}) {
        float largestY = 0, largestZ = 0;
        for (int i = 0; i < 40; ++i) {
            ProjectileMoveScript* m = Bolt(10, c.accuracy);
            m->gameObject()->SetActive(true);
            Step();
            const tf::Vector3 e = m->aimError();
            EXPECT_EQ(e.x, 0);
            EXPECT_LE(std::abs(e.y), c.bound + 1e-6f);
            EXPECT_LE(std::abs(e.z), c.bound + 1e-6f);
            largestY = std::max(largestY, std::abs(e.y));
            largestZ = std::max(largestZ, std::abs(e.z));
            tf::Destroy(m->gameObject());
            Step();
        }
        if (c.bound == 0) {
            EXPECT_EQ(largestY + largestZ, 0);
        } else {
            // The upper bound alone would also pass if the error were always 0. At least one of 40
            // bolts must therefore go beyond half of it, 0.05, on each axis.
            EXPECT_GT(largestY, c.bound / 2);
            EXPECT_GT(largestZ, c.bound / 2);
        }
    }
    // Accuracy 100: it flies exactly along its forward direction.
    ProjectileMoveScript* m = Bolt(10, 100);
    m->gameObject()->SetActive(true);
    Run(0.5f);
    const tf::Vector3 p = m->transform()->position();
    EXPECT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 2);
    // Half a second at speed 10 is 5 units; 4 leaves room for steps spent on starting up.
    EXPECT_GT(p.z, 4);
}

TEST_F(Moved, WithSpeedZeroItStaysWhereItWasMade) {
    // Accuracy 50 permits a large aim error, which must not move a bolt whose speed is 0.
    ProjectileMoveScript* m = Bolt(0, 50);
    m->gameObject()->SetActive(true);
    Run(1);
    EXPECT_EQ(m->transform()->position(), tf::Vector3(0, 2, 0));
}

TEST_F(Moved, ItsFirstCollisionReleasesItsTrailsMakesItsHitAndRemovesItNextFrame) {
    // A wall the dealer does not hurt: the dealer is not spent, the mover removes the bolt.
    HealthController* wall = Target("Wall", 4);
    // Another projectile in the way is passed through without a reaction.
    tf::GameObject* other = tf::GameObject::Create("OtherBolt");
    other->tag = "Bullet";
    other->transform()->SetPosition({0, 2, 1.5f});
    other->AddComponent<tf::SphereCollider>()->SetRadius(0.3f);
    other->AddComponent<tf::Rigidbody>()->SetIsKinematic(true);
    ProjectileMoveScript* m = Bolt(10, 100);
    m->hitTemplate = Effect("Spark", 0.3f);
    tf::GameObject* trail = Effect("Trail", 1);
    trail->transform()->SetParent(m->transform());
    trail->SetActive(true);
    trail->GetComponent<tf::ParticleSystem>()->startLifetime = 0.5f;
    m->trails = {trail};
    tf::Ref<tf::GameObject> bolt = m->gameObject();
    tf::Ref<tf::GameObject> trailRef = trail;
    bolt->SetActive(true);
    bool sawCollided = false;
    float zAtHit = 0;
    for (int i = 0; i < 50 && bolt; ++i) {
        Step();
        // The collided state can be seen for one step only: the bolt is stopped in the step of the
        // hit and removed in the next, so it has to be caught in between.
        if (bolt && bolt->GetComponent<ProjectileMoveScript>()->hasCollided()) {
            sawCollided = true;
            zAtHit = bolt->transform()->position().z;
            EXPECT_TRUE(bolt->GetComponent<tf::Rigidbody>()->isKinematic());
            EXPECT_EQ(bolt->GetComponent<ProjectileMoveScript>()->speed, 0);
            Step();
            EXPECT_FALSE(bolt);
            break;
        }
    }
    ASSERT_TRUE(sawCollided);
    // The other projectile, at 1.5 with radius 0.3, would have stopped the bolt near z = 1. The
    // wall's face is at 3, so 2.5 tells the two apart.
    EXPECT_GT(zAtHit, 2.5f);  // the wall, not the other projectile
    EXPECT_EQ(wall->CurrentHealth, 1000);
    EXPECT_EQ(Live("Spark(Clone)"), 1);
    ASSERT_TRUE(trailRef);
    EXPECT_EQ(trailRef->transform()->parent(), nullptr);
    // Emission ends at the hit, but the object lives on so that particles already in the air can
    // fade.
    EXPECT_FALSE(trailRef->GetComponent<tf::ParticleSystem>()->isEmitting());
    // Duration 1 plus lifetime 0.5 makes 1.5 seconds; the extra 0.1 covers the last step.
    Run(1.6f);  // its duration plus its particles' lifetime
    EXPECT_FALSE(trailRef);
    EXPECT_EQ(Live("Spark(Clone)"), 0);
}

TEST_F(Moved, TwoCollisionsInOneStepAreHandledOnce) {
    // Two targets overlapping the same spot: one step reports both contacts.
    HealthController* a = Target("Enemy", 3);
    HealthController* b = Target("Enemy", 3.2f);
    int hurts = 0;
    // Both targets add to one counter, so the result is 1 whichever of them is struck first.
    a->onReceiveDamage.AddListener([&] { ++hurts; });
    b->onReceiveDamage.AddListener([&] { ++hurts; });
    ProjectileMoveScript* m = Bolt(10, 100);
    // Lasts 5 seconds, longer than the run, so a second spark would still be there to be counted.
    m->hitTemplate = Effect("Spark", 5);
    tf::Ref<tf::GameObject> bolt = m->gameObject();
    bolt->SetActive(true);
    Run(1);
    EXPECT_FALSE(bolt);
    EXPECT_EQ(hurts, 1);
    EXPECT_EQ(Live("Spark(Clone)"), 1);
}

}  // namespace
}  // namespace game::test
