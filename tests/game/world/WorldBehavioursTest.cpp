// The small world behaviours through the real runtime: timed deactivation (with the end of an
// attack told to the level controller), an extra walking to its target until an enemy touches
// it, a forward mover and timed removal.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/world/DeactivateAfterTime.h"
#include "game/world/Destroy.h"
#include "game/world/MoveTowards.h"
#include "game/world/vTranslateObject.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

// Checks small components by building their objects, stepping a counted number of frames and
// comparing state with speed or delay times frame time. Delays are turned into frames, such as 1 s
// into eight, and then counted. Components that begin work on activation are set up on an inactive
// object, which is switched on once its fields are filled. The two fixtures also fail a test that
// leaves warnings in the log.
constexpr float kDt = 0.125f;  // exact in binary, so delays end on a known frame

// --- timed deactivation

class Deactivation : public GameFixture {
protected:
    ~Deactivation() override {
        // The event is static and its callback captures this fixture, so a subscription left
        // behind would call into a destroyed object in a later test.
        GameManager::OnAttackDisabled.Unsubscribe(m_sub);
        EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0);
    }
    // Counts the level controller's attack-end events from now on.
    void CountAttackEnds() {
        // Only the latest id is kept for the destructor, so call this once per test; a second call
        // would leave the first subscription in place and count each event twice.
        m_sub = GameManager::OnAttackDisabled.Subscribe([this] { ++attackEnds; });
    }
    // Built inactive so that delay, attack flag and model are set before the countdown starts on
    // activation. Without a model the component switches off its own object.
    DeactivateAfterTime* Make(float delay, bool attack, tf::GameObject* model = nullptr) {
        tf::GameObject* g = tf::GameObject::Create("Effect");
        g->SetActive(false);
        auto* d = g->AddComponent<DeactivateAfterTime>();
        d->ResetTime = delay;
        d->isAttack = attack;
        d->Model = model;
        g->SetActive(true);
        return d;
    }
    // Frames until `g` is switched off, at most `limit`.
    int FramesUntilOff(tf::GameObject* g, int limit = 100) {
        // Steps before it looks, so the smallest result is 1. A delay of 0.5 s gives 4, and -1
        // means the object was still on after the last frame.
        for (int i = 1; i <= limit; ++i) {
            Step(1, kDt);
            if (!g->activeSelf()) return i;
        }
        return -1;
    }
    int attackEnds = 0;

private:
    tf::SubscriptionId m_sub = 0;
};

TEST_F(Deactivation, ItsOwnObjectGoesOffAfterTheDelayAndEachEnablingRestartsTheFullDelay) {
    DeactivateAfterTime* d = Make(1.0f, false);
    tf::GameObject* g = d->gameObject();
    EXPECT_EQ(FramesUntilOff(g), 8) << "1 s at 1/8 s a frame";
    EXPECT_EQ(d->ResetTime, 1.0f) << "the delay is restored for the next time";
    EXPECT_FALSE(d->counting());

    // Switched off early: the countdown is cancelled, and the next one is a full one.
    g->SetActive(true);
    // Five frames use up 0.625 s of the 1 s. If the countdown went on from there, the object would
    // go off after 3 frames instead of 8.
    Step(5, kDt);
    g->SetActive(false);
    EXPECT_EQ(d->ResetTime, 1.0f);
    g->SetActive(true);
    EXPECT_EQ(FramesUntilOff(g), 8);
}

TEST_F(Deactivation, AnotherModelIsSwitchedOffAndAttacksEndAtTheLevelController) {
    // Creates the level controller through which attack ends are reported; the next test shows
    // that without one no event comes.
    StartLevel({.target = 100000});
    CountAttackEnds();
    struct Case {
        bool attack;
        int ends;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.attack);
        // One subscription serves both cases, so the counter must start again from zero.
        attackEnds = 0;
        tf::GameObject* model = tf::GameObject::Create("Blast");
        DeactivateAfterTime* d = Make(0.5f, c.attack, model);
        EXPECT_EQ(FramesUntilOff(model), 4);
        EXPECT_TRUE(d->gameObject()->activeSelf()) << "only the model goes off";
        EXPECT_EQ(attackEnds, c.ends);
        // The component's own object is still active, so ten frames, more than two delays, would
        // reveal a countdown that repeats.
        Step(10, kDt);
        EXPECT_EQ(attackEnds, c.ends) << "once per countdown";
    }
}

TEST_F(Deactivation, AnAttackWithoutALevelControllerOnlyGoesOff) {
    // A controller left over from another test would make the zero below meaningless.
    ASSERT_FALSE(GameManager::ins);
    CountAttackEnds();
    DeactivateAfterTime* d = Make(0.25f, true);
    EXPECT_EQ(FramesUntilOff(d->gameObject()), 2);
    EXPECT_EQ(attackEnds, 0);
}

// --- an extra walking to its target

class Extra : public GameFixture {
protected:
    ~Extra() override { EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0); }

    // A clip with no content, only name and length. It loops because the walks last longer than
    // its 1 s, and IsPlaying must still hold then.
    static std::shared_ptr<tf::AnimationClip> Clip(const char* name) {
        auto c = std::make_shared<tf::AnimationClip>();
        c->name = name;
        c->length = 1;
        c->loop = true;
        return c;
    }
    // The trigger sphere is what notices an enemy's touch. Target and speed are set after the
    // component is added but before a frame runs.
    MoveTowards* MakeExtra(const tf::Vector3& at, const tf::Vector3& to, float speed) {
        tf::GameObject* t = tf::GameObject::Create("Target");
        t->transform()->SetPosition(to);
        tf::GameObject* g = tf::GameObject::Create("Extra");
        g->transform()->SetPosition(at);
        auto* a = g->AddComponent<tf::Animation>();
        a->AddClip(Clip("walk"));
        a->AddClip(Clip("idle"));
        g->AddComponent<tf::SphereCollider>()->SetIsTrigger(true);
        auto* m = g->AddComponent<MoveTowards>();
        m->target = t->transform();
        m->speed = speed;
        return m;
    }
    static tf::Animation* AnimOf(MoveTowards* m) { return m->GetComponent<tf::Animation>(); }
};

// At 4 units per second a frame covers 0.5, so 5 units take ten frames. The 21 stepped here go
// well past arrival, and the position must stay on the target.
TEST_F(Extra, WalksToItsTargetWithoutOvershootingAndKeepsWalkingOnIt) {
    MoveTowards* m = MakeExtra({0, 0, 0}, {3, 0, 4}, 4);  // 5 units away
    Step(1, kDt);
    EXPECT_NEAR(glm::length(m->transform()->position()), 0.5f, 1e-4f) << "speed x frame time";
    EXPECT_TRUE(AnimOf(m)->IsPlaying("walk"));
    Step(20, kDt);
    EXPECT_NEAR(glm::length(m->transform()->position() - tf::Vector3(3, 0, 4)), 0, 1e-4f);
    EXPECT_TRUE(AnimOf(m)->IsPlaying("walk")) << "no enemy has touched it";
    EXPECT_FALSE(m->Trig);
}

TEST_F(Extra, AnEnemysTouchStopsItForGood) {
    MoveTowards* m = MakeExtra({0, 0, 0}, {0, 0, 50}, 2);
    tf::GameObject* passer = tf::GameObject::Create("Passer");
    passer->transform()->SetPosition({0, 0, 1.5f});
    passer->AddComponent<tf::BoxCollider>();
    passer->AddComponent<tf::Rigidbody>()->SetIsKinematic(true);
    // At 2 units per second four frames bring the extra to z = 1, half a unit from the untagged
    // passer's centre, so it has been touched without effect.
    Step(4, kDt);
    EXPECT_FALSE(m->Trig) << "only an enemy stops it";
    // Moves the passer out of the way, so that the stop below can come only from the enemy.
    passer->transform()->SetPosition({0, 0, -20});
    tf::GameObject* enemy = tf::GameObject::Create("Enemy");
    enemy->tag = "Enemy";
    // Placed relative to where the extra is now, just ahead of it, so the contact does not depend
    // on the distance walked.
    enemy->transform()->SetPosition(m->transform()->position() + tf::Vector3(0, 0, 0.8f));
    enemy->AddComponent<tf::BoxCollider>();
    enemy->AddComponent<tf::Rigidbody>()->SetIsKinematic(true);
    Step(2, kDt);
    ASSERT_TRUE(m->Trig);
    EXPECT_TRUE(AnimOf(m)->IsPlaying("idle"));
    const tf::Vector3 stood = m->transform()->position();
    enemy->transform()->SetPosition({30, 0, 0});
    // Eight frames would be 2 units of walking. The exact comparison that follows allows no
    // movement at all.
    Step(8, kDt);
    EXPECT_EQ(m->transform()->position(), stood) << "stands even after the enemy left";
    EXPECT_TRUE(AnimOf(m)->IsPlaying("idle"));
}

// --- forward mover and timed removal

TEST_F(GameFixture, AForwardMoverGoesAlongItsOwnForwardAxis) {
    tf::GameObject* g = tf::GameObject::Create("Cloud");
    g->transform()->SetPosition({1, 2, 3});
    g->transform()->SetEulerAngles({0, 90, 0});  // facing +x
    g->AddComponent<vTranslateObject>()->speed = 4;
    // Eight frames are 1 s, so speed 4 carries it from x = 1 to x = 5. Moving along the world's z
    // axis would change z instead.
    Step(8, kDt);
    const tf::Vector3 p = g->transform()->position();
    EXPECT_NEAR(p.x, 5, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, 3, 1e-4f);
}

TEST_F(GameFixture, ATimedRemovalTakesItsObjectAfterItsLifetime) {
    for (float lifetime : {2.0f, 0.5f}) {
        tf::GameObject* g = tf::GameObject::Create("Smoke");
        // Inactive until the lifetime is set, because the time counts from activation.
        g->SetActive(false);
        g->AddComponent<Destroy>()->lifetime = lifetime;
        g->SetActive(true);  // made
        tf::Ref<tf::GameObject> ref = g;
        const int frames = int(lifetime / kDt);
        // For 2 s this is 15 of 16 frames, with the object still there. The next two steps leave
        // one frame of slack around the exact end.
        Step(frames - 1, kDt);
        EXPECT_TRUE(ref) << lifetime;
        Step(2, kDt);
        EXPECT_FALSE(ref) << lifetime;
    }
    // A template that never comes alive is never removed.
    tf::GameObject* holder = tf::GameObject::Create("Templates");
    holder->SetActive(false);
    tf::GameObject* t = tf::GameObject::Create("SmokeTemplate");
    t->transform()->SetParent(holder->transform());
    // Added after the object was put under the inactive holder, so the component never becomes
    // active and its lifetime never starts.
    t->AddComponent<Destroy>();
    tf::Ref<tf::GameObject> ref = t;
    Step(40, kDt);
    EXPECT_TRUE(ref);
}

}  // namespace
}  // namespace game::test
