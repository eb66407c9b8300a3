// The effects layer: projectile flight (straight, seeking, cluster), its end in an explosion, and
// particle effects that last as long as their particles and trails that finish in place.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/KitReflect.h"
#include "engine/kits/ParticleEffects.h"
#include "engine/kits/Projectile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"

namespace tf::test {
namespace {

// Steps projectiles and particle effects through a world at 0.02 s a frame and checks where they
// go and when their objects disappear. Templates are built inactive, a projectile is given its
// template or target before the first step, and what it spawns is found afterwards among the
// active objects by the "(Clone)" suffix. Objects that may be destroyed along the way are watched
// through a Ref, which tests false once they are gone.
constexpr float kStep = 0.02f;

class EffectsKit : public ::testing::Test {
protected:
    World world;
    LogCapture log;

    EffectsKit() { RegisterKitTypes(); }
    // Runs before the members are destroyed, so it counts what was logged up to the end of the
    // test and not what the world's teardown logs.
    ~EffectsKit() override { EXPECT_EQ(log.CountAtLeast(LogLevel::Warning), 0); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kStep);
    }

    // An inactive template named `name` with one particle system.
    GameObject* EffectTemplate(const std::string& name, float duration, float lifetime) {
        GameObject* g = GameObject::Create(name);
        g->SetActive(false);
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->duration = duration;
        ps->startLifetime = lifetime;
        ps->loop = false;
        return g;
    }

    // At speed 10 the shot covers 0.2 a frame. The long lifetime keeps it from expiring in tests
    // that do not set their own. The angles go unchanged to SetEulerAngles; with the default the
    // shot flies along +Z.
    Projectile* Shot(ProjectileType type, const Vector3& at, const Vector3& yawPitchRoll = {}) {
        GameObject* g = GameObject::Create("Shot");
        g->transform()->SetPosition(at);
        g->transform()->SetEulerAngles(yawPitchRoll);
        auto* p = g->AddComponent<Projectile>();
        p->projectileType = type;
        p->speed = 10;
        p->lifetime = 100;
        return p;
    }

    static int Named(const std::string& name) {
        // Inactive objects are skipped, so an inactive template does not count.
        int n = 0;
        for (GameObject* g : World::Current().objects())
            if (g->name == name && g->activeInHierarchy()) ++n;
        return n;
    }
};

TEST_F(EffectsKit, AStandardProjectileFliesStraightAtItsSpeedAndExplodesAtTheEndOfItsLife) {
    GameObject* blast = EffectTemplate("Blast", 0.5f, 1);
    Projectile* p = Shot(ProjectileType::Standard, {0, 1, 0});
    p->lifetime = 1;
    p->explosion = blast;
    Ref<GameObject> shot = p->gameObject();
    Step(26);  // the first frame starts it; 25 frames of flight make half a second
    ASSERT_TRUE(shot);
    // 25 frames of 0.2 make 5; the tolerance allows one frame either way.
    EXPECT_NEAR(shot->transform()->position().z, 5, 0.21f);
    EXPECT_NEAR(shot->transform()->position().x, 0, 1e-4f);
    Step(26);
    EXPECT_FALSE(shot);
    EXPECT_EQ(Named("Blast(Clone)"), 1);
    // That is 0.5 + 1 = 1.5 s; stepping 1.6 s leaves a few frames to spare.
    Step(int(1.6f / kStep));  // the explosion lasts its duration plus its particles' lifetime
    EXPECT_EQ(Named("Blast(Clone)"), 0);
}

TEST_F(EffectsKit, ASeekerSteersToItsTargetAndWithoutOneFliesStraight) {
    struct Case {
        const char* name;
        bool followSpecific;
        bool destroyTarget;
        bool taggedBystander;  // an object with the seek tag off to the left
        float expectedSide;    // sign of x after the flight; 0: no turn once the target is gone
    };
    for (const Case& c : {Case{"locked on its target", true, false, false, 1},
                          Case{"its target destroyed, nothing tagged", true, true, false, 0},
                          Case{"its target destroyed, a tagged object", true, true, true, -1},
                          Case{"not locked, nothing tagged", false, false, false, 0}}) {
        Ref<GameObject> target = GameObject::Create("Target");
        target->transform()->SetPosition({20, 1, 20});
        Ref<GameObject> bystander;
        if (c.taggedBystander) {
            bystander = GameObject::Create("Bystander");
            bystander->tag = "Enemy";
            bystander->transform()->SetPosition({-20, 1, 20});
        }
        Projectile* p = Shot(ProjectileType::Seeker, {0, 1, 0});
        p->FollowSpecific = c.followSpecific;
        // Set in every case, even when followSpecific is false: the last case shows that the
        // target is then ignored.
        p->SpecifitTarget = target->transform();
        p->seekRate = 90;
        Ref<GameObject> shot = p->gameObject();
        Step();
        // Destroyed after the shot has started, so these cases cover losing a target in flight.
        // The next step runs before the heading is read.
        if (c.destroyTarget) Destroy(target.get());
        Step();
        ASSERT_TRUE(shot) << c.name;
        // "No turn" is measured from here and not from +Z, since the shot may already have turned
        // toward the target in its first frame.
        const Vector3 heading = shot->transform()->forward();
        Step(50);
        ASSERT_TRUE(shot) << c.name;
        const float x = shot->transform()->position().x;
        if (c.expectedSide == 0)
            EXPECT_NEAR(glm::length(shot->transform()->forward() - heading), 0, 1e-4f) << c.name;
        else
            EXPECT_GT(x * c.expectedSide, 1) << c.name;
        // A bystander left alive with its tag could draw the next case's shot.
        Destroy(shot.get());
        if (target) Destroy(target.get());
        if (bystander) Destroy(bystander.get());
        Step();
    }
}

TEST_F(EffectsKit, ASeekerChoosesTheCandidateMostNearlyAhead) {
    // Seen from the shot these lie about 72, 4 and 81 degrees off its heading. The middle one is
    // also the farthest, 40 away against 32 and 30, so choosing the nearest would fail.
    for (const Vector3& pos : {Vector3(-30, 1, 10), Vector3(3, 1, 40), Vector3(30, 1, 5)}) {
        GameObject* g = GameObject::Create("Enemy");
        g->tag = "Enemy";
        g->transform()->SetPosition(pos);
    }
    Projectile* p = Shot(ProjectileType::Seeker, {0, 1, 0});
    Step(2);
    ASSERT_NE(p->currentTarget(), nullptr);
    EXPECT_EQ(p->currentTarget()->position(), Vector3(3, 1, 40));
}

TEST_F(EffectsKit, AContactExplodesUnderWhatWasHitAndAClusterBombReleasesItsBomblets) {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 6});
    wall->AddComponent<BoxCollider>()->SetSize({10, 10, 1});
    // Lasts 2 + 1 = 3 s, longer than the 1.2 s stepped below, so the blast is still there to be
    // found.
    GameObject* blast = EffectTemplate("Blast", 2, 1);
    GameObject* bomblet = GameObject::Create("Bomblet");
    bomblet->SetActive(false);
    bomblet->AddComponent<SphereCollider>()->SetRadius(0.2f);
    bomblet->AddComponent<Rigidbody>()->SetUseGravity(false);

    Projectile* p = Shot(ProjectileType::ClusterBomb, {0, 1, 0});
    p->gameObject()->AddComponent<SphereCollider>()->SetRadius(0.3f);
    p->gameObject()->AddComponent<Rigidbody>()->SetUseGravity(false);
    p->explosion = blast;
    p->clusterBomb = bomblet;
    p->clusterBombCount = 4;
    Ref<GameObject> shot = p->gameObject();
    // The wall's face is at z = 5.5 and the shot's radius 0.3, so they touch near z = 5.2, after
    // about 26 frames.
    Step(60);
    EXPECT_FALSE(shot);
    ASSERT_EQ(wall->transform()->childCount(), 1);
    EXPECT_EQ(wall->transform()->GetChild(0)->gameObject()->name, "Blast(Clone)");
    EXPECT_EQ(Named("Bomblet(Clone)"), 4);
}

TEST_F(EffectsKit, AReleasedTrailStopsWhereItIsAndGoesOnceItsParticlesHaveDied) {
    GameObject* carrier = GameObject::Create("Carrier");
    GameObject* trail = EffectTemplate("Trail", 5, 0.5f);
    trail->transform()->SetParent(carrier->transform());
    trail->SetActive(true);
    auto* ps = trail->GetComponent<ParticleSystem>();
    ps->emissionRate = 100;
    ps->maxParticles = 1000;
    Step(10);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_FLOAT_EQ(EffectFadeTime(*trail), 5.5f);
    EXPECT_FLOAT_EQ(EffectDuration(*carrier), 5);  // its first child's
    // The raw pointers trail and ps dangle once the effect is gone; only this Ref may be asked
    // then.
    Ref<GameObject> released = trail;
    ReleaseTrail(*trail);
    EXPECT_EQ(trail->transform()->parent(), nullptr);
    EXPECT_FALSE(ps->isEmitting());
    // These 0.2 s are within the particles' lifetime of 0.5 s; the 20 frames after the check bring
    // it to 0.6 s, past it.
    Step(10);
    ASSERT_TRUE(released);
    Step(20);
    EXPECT_FALSE(released);
    EXPECT_EQ(carrier->transform()->childCount(), 0);
}

TEST_F(EffectsKit, UpAlongTurnsTheUpAxisOntoTheNormal) {
    // The downward normal is the special case: between opposite vectors there is no single
    // shortest rotation. The last one is normalised because a rotated unit axis can only match a
    // unit vector.
    for (const Vector3& n : {Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(1, 0, 0),
                             glm::normalize(Vector3(0.3f, 0.2f, -0.9f))}) {
        const Vector3 up = UpAlong(n) * math::kUp;
        EXPECT_NEAR(glm::length(up - n), 0, 1e-4f);
    }
}

}  // namespace
}  // namespace tf::test
