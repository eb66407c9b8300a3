// Bringing enemies and bystanders into a level through the real runtime and physics: timed
// activation in list order and at random, the drifting spawner, the one-shot spawn and the
// proximity enabler of a ground enemy.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/ActiveEnemyAfterTime.h"
#include "game/world/EnemySpawn.h"
#include "game/world/NPC_Enabler.h"
#include "game/world/Spawner.h"
#include "tests/game/world/EnemyFixture.h"

namespace game::test {
namespace {

// Drives the activation, spawning and enabling components frame by frame and checks their state
// after counted steps. Three fixtures share the pattern: helpers build objects and set component
// fields before the next Step, so the first frame already runs with the test's values. With kDt an
// interval is a whole number of frames, such as 0.5 s in four, which lets tests check the frame
// before an event and the event itself. The fixture destructors fail a test that leaves a warning
// or error in the log, so one that provokes a message must clear it first.
constexpr float kDt = 0.125f;  // exact in binary, so intervals end on a known frame

// --- timed activation

class Activation : public GameFixture {
protected:
    Activation() { StartLevel({.target = 100000}); }
    ~Activation() override { EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0); }

    tf::GameObject* Enemy(const std::string& name, bool active) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->SetActive(active);
        return g;
    }
    // An entry whose object is gone: its handle reads as empty.
    tf::Ref<tf::GameObject> Gone() {
        // The returned Ref empties itself once the object is destroyed, which is how the activator
        // later meets a missing entry. The Step costs a frame, but a call inside Activator's
        // argument list runs before the activator exists, so it takes nothing from the first
        // interval.
        tf::Ref<tf::GameObject> g = Enemy("Gone", false);
        tf::Destroy(g);
        Step(1, kDt);  // gone at the end of this frame
        return g;
    }
    using Entries = std::vector<tf::Ref<tf::GameObject>>;
    // The component is added to an active object and its fields are filled in afterwards; no frame
    // runs in between, so its timer starts with these values.
    ActiveEnemyAfterTime* Activator(const Entries& entries, bool random) {
        tf::GameObject* g = tf::GameObject::Create("Activator");
        auto* a = g->AddComponent<ActiveEnemyAfterTime>();
        a->Activetime = 0.5f;  // four frames of kDt
        a->RandomEnemy = random;
        a->Enemy = entries;
        return a;
    }
    // Counts objects by their own active flag. Empty handles are skipped before they are
    // dereferenced, so lists with gone entries can be passed too.
    static int ActiveCount(const std::vector<tf::Ref<tf::GameObject>>& list) {
        int n = 0;
        for (const auto& e : list)
            if (e && e->activeSelf()) ++n;
        return n;
    }
};

TEST_F(Activation, InListOrderEveryEntryUsesUpOneInterval) {
    tf::Ref<tf::GameObject> a = Enemy("A", false), b = Enemy("B", true), c = Enemy("C", false);
    ActiveEnemyAfterTime* act = Activator({a, Gone(), b, c}, false);
    // Guards the setup: if the destroyed object still counted as present, the second interval
    // would not test a missing entry.
    ASSERT_FALSE(act->Enemy[1]);
    struct Interval {
        bool a, b, c;
        int handled;
        bool stopped;
    };
    // After each interval: the gone entry and the already active one still take their turn.
    const Interval expected[] = {
        {true, true, false, 1, false},
        {true, true, false, 2, false},
        {true, true, false, 3, false},
        {true, true, true, 4, true},
    };
    // Each pass covers one interval of 3 + 1 frames. For k = 1, handled() is still 1 after three
    // frames (0.375 s) and becomes 2 on the fourth, although the gone entry changes no object. The
    // last entry and the stop come in the same interval.
    for (size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(k);
        Step(3, kDt);
        EXPECT_EQ(act->handled(), int(k)) << "an activation came before the interval ended";
        Step(1, kDt);
        EXPECT_EQ(a->activeSelf(), expected[k].a);
        EXPECT_EQ(b->activeSelf(), expected[k].b);
        EXPECT_EQ(c->activeSelf(), expected[k].c);
        EXPECT_EQ(act->handled(), expected[k].handled);
        EXPECT_EQ(act->stopped(), expected[k].stopped);
        // Exact comparison works because 4 x 0.125 is exactly 0.5, leaving no remainder of the
        // interval to carry over.
        EXPECT_EQ(act->sinceLast(), 0.0f);
    }
    // Stopped for good: an enemy switched off again stays off.
    a->SetActive(false);
    // Forty frames are ten more intervals, ample for a still running activator to reach A again.
    Step(40, kDt);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(act->handled(), 4);
}

// Stopping is noticed when an interval ends, not at start: after three frames the activator still
// runs, after the fourth it has stopped with nothing handled.
TEST_F(Activation, EmptyListStopsAtItsFirstIntervalInEitherMode) {
    for (bool random : {false, true}) {
        SCOPED_TRACE(random);
        tf::Ref<tf::GameObject> bystander = Enemy("Bystander", false);
        ActiveEnemyAfterTime* act = Activator({}, random);
        Step(3, kDt);
        EXPECT_FALSE(act->stopped());
        Step(1, kDt);
        EXPECT_TRUE(act->stopped());
        EXPECT_EQ(act->handled(), 0);
        // Five further intervals' worth of frames; sinceLast() staying at zero shows that the
        // timer itself no longer runs.
        Step(20, kDt);
        EXPECT_EQ(act->sinceLast(), 0.0f);
        EXPECT_FALSE(bystander->activeSelf());
    }
}

TEST_F(Activation, AtRandomOnlyASwitchedOnPickCountsAndAllOnStops) {
    // A fixed seed makes the sequence of draws, and so the number of wasted intervals, the same in
    // each run.
    tf::Random::InitState(11);
    Entries entries;
    for (int k = 0; k < 8; ++k) entries.push_back(Enemy("E" + std::to_string(k), false));
    ActiveEnemyAfterTime* act = Activator(entries, true);
    int intervals = 0, wasted = 0;
    // The cap of 200 intervals ends the loop even if the activator never stops; the stopped()
    // check below then reports it.
    while (!act->stopped() && intervals < 200) {
        const int before = ActiveCount(act->Enemy);
        Step(4, kDt);
        ++intervals;
        const int after = ActiveCount(act->Enemy);
        ASSERT_LE(after - before, 1) << "more than one enemy in one interval";
        if (after == before) ++wasted;
        // All eight begin inactive and nothing switches them off, so the number handled must equal
        // the number active at every interval.
        EXPECT_EQ(act->handled(), after);
    }
    EXPECT_TRUE(act->stopped());
    EXPECT_EQ(ActiveCount(act->Enemy), 8);
    // An interval either switches one enemy on or is wasted: with 3 wasted draws the loop ends
    // after 11 intervals, or 44 frames. If entries are equally likely, eight draws without a
    // repeat have a chance of 8!/8^8, about 0.24 percent.
    EXPECT_EQ(intervals, 8 + wasted);
    // With eight entries, picks of already active ones are all but certain.
    EXPECT_GT(wasted, 0);
}

// Drawing A has no effect because it is already on, so handled() stays at 1 of 2 and the activator
// keeps running even with both enemies active. Over 60 intervals B is practically certain to be
// drawn.
TEST_F(Activation, AtRandomAnEnemyActiveFromTheStartNeverCounts) {
    tf::Random::InitState(5);
    tf::Ref<tf::GameObject> a = Enemy("A", true), b = Enemy("B", false);
    ActiveEnemyAfterTime* act = Activator({a, b}, true);
    Step(4 * 60, kDt);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(act->handled(), 1);
    EXPECT_FALSE(act->stopped());
}

TEST_F(Activation, AtRandomWithMissingEntriesKeepsDrawingWithoutEffect) {
    tf::Random::InitState(3);
    tf::Ref<tf::GameObject> a = Enemy("A", false), b = Enemy("B", false);
    ActiveEnemyAfterTime* act = Activator({a, Gone(), b, Gone()}, true);
    Step(4 * 100, kDt);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    // Only the two real enemies can be switched on, so the count stays below the list's four
    // entries and the stop does not come.
    EXPECT_EQ(act->handled(), 2);
    EXPECT_FALSE(act->stopped());
    // Still drawing: an enemy switched off again comes back at a later interval.
    a->SetActive(false);
    Step(4 * 100, kDt);
    EXPECT_TRUE(a->activeSelf());
    // The count is of switch-ons, not of distinct enemies: A is counted a second time, giving 3.
    EXPECT_EQ(act->handled(), 3);
    EXPECT_FALSE(act->stopped());
}

// --- spawners

class Spawning : public GameFixture {
protected:
    Spawning() {
        StartLevel({.target = 100000});
        crate = tf::GameObject::CreateTemplate("Crate");
    }
    ~Spawning() override { EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0); }

    // Finds the copies by the name a clone gets from the template "Crate". The order is that of
    // the world's object list, and the interval test relies on it when it takes the last entry as
    // the newest. The raw pointers are good only while the objects live.
    static std::vector<tf::GameObject*> Copies() {
        std::vector<tf::GameObject*> out;
        for (tf::GameObject* g : tf::World::Current().objects())
            if (g->name == "Crate(Clone)") out.push_back(g);
        return out;
    }
    Spawner* MakeSpawner(const tf::Vector3& pos, float yaw) {
        tf::GameObject* g = tf::GameObject::Create("Spawner");
        g->transform()->SetPosition(pos);
        g->transform()->SetRotation(tf::math::Euler(0, yaw, 0));
        auto* s = g->AddComponent<Spawner>();
        s->templateToSpawn = crate;
        return s;
    }
    tf::Ref<tf::GameObject> crate;
};

// No turn or move is scaled by frame time. With the default step of 5 units, one second gives a
// path of 150 at 30 frames per second and 300 at 60; the turn is 7.5 and 15 degrees.
TEST_F(Spawning, DriftAndTurnArePerFrameSoTheyFollowTheFrameRate) {
    for (int fps : {30, 60}) {
        SCOPED_TRACE(fps);
        Spawner* s = MakeSpawner({0, 0, 0}, 0);
        s->templateToSpawn = nullptr;
        s->turnAmount = 0.25f;  // a wide circle, so the straight distance nearly equals the path
        tf::Transform* t = s->transform();
        float path = 0;
        tf::Vector3 last = t->position();
        for (int f = 0; f < fps; ++f) {
            Step(1, 1.0f / float(fps));
            // Adds up the distance of each frame, since the distance from start to end would come
            // out shorter on a curved path.
            path += glm::distance(t->position(), last);
            last = t->position();
        }
        EXPECT_NEAR(path, 5.0f * float(fps), 1e-2f);
        EXPECT_NEAR(t->eulerAngles().y, 0.25f * float(fps), 1e-2f);
        tf::Destroy(s->gameObject());
        Step(1, kDt);
    }
    // The stated case: 5 degrees a frame at 30 frames per second is 150 degrees a second.
    Spawner* s = MakeSpawner({0, 0, 0}, 0);
    s->templateToSpawn = nullptr;
    Run(1, 1.0f / 30);
    EXPECT_NEAR(s->transform()->eulerAngles().y, 150, 1e-2f);
}

// Order matters here: moving first takes x from 10 to 15 with z unchanged. Turning to 120 degrees
// first would end near x = 14.33, z = -6.5. The default step of 5 is not scaled by kDt.
TEST_F(Spawning, TheFirstStepGoesAlongTheOwnForwardAxisThenTurns) {
    Spawner* s = MakeSpawner({10, 2, -4}, 90);  // facing +x
    s->turnAmount = 30;
    Step(1, kDt);
    tf::Vector3 p = s->transform()->position();
    EXPECT_NEAR(p.x, 15, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, -4, 1e-4f);
    EXPECT_NEAR(s->transform()->eulerAngles().y, 120, 1e-3f);
}

// The copy made at start does not shift the interval: in both cases the next one comes on the
// eighth frame and another eight frames later.
TEST_F(Spawning, CopiesComeEveryIntervalAtThePositionUpright) {
    struct Case {
        bool onStart;
        int copiesAfterFirstFrame;
    };
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.onStart);
        // Clears the previous case's copies. They go at the end of a frame, so the Step below
        // removes them before the first count.
        for (tf::GameObject* g : Copies()) tf::Destroy(g);
        Spawner* s = MakeSpawner({0, 0, 0}, 45);
        s->spawnFrequency = 1;  // eight frames of kDt
        s->spawnOnStart = c.onStart;
        s->moveAmount = 2;
        s->turnAmount = 10;
        Step(1, kDt);
        EXPECT_EQ(int(Copies().size()), c.copiesAfterFirstFrame);
        Step(6, kDt);  // seven frames: 0.875 s
        EXPECT_EQ(int(Copies().size()), c.copiesAfterFirstFrame);
        // Position after seven frames. The spawner moves 2 units in the spawning frame, so a copy
        // made after the move would miss this point by 2.
        const tf::Vector3 before = s->transform()->position();
        Step(1, kDt);  // the eighth frame makes one, before this frame's move
        std::vector<tf::GameObject*> copies = Copies();
        ASSERT_EQ(int(copies.size()), c.copiesAfterFirstFrame + 1);
        tf::GameObject* made = copies.back();
        EXPECT_LT(glm::distance(made->transform()->position(), before), 1e-4f);
        // By now the spawner's yaw is 45 + 7 x 10 = 115 degrees, yet the copy has the identity
        // rotation (w comes first): position is taken over, rotation is not.
        EXPECT_LT(tf::math::Angle(made->transform()->rotation(), tf::Quaternion(1, 0, 0, 0)),
                  1e-3f);
        EXPECT_EQ(s->sinceLast(), 0.0f);
        Step(8, kDt);
        EXPECT_EQ(int(Copies().size()), c.copiesAfterFirstFrame + 2);
        tf::Destroy(s->gameObject());
    }
}

// Ten frames are 1.25 s, five spawn intervals plus the start spawn. A null template must skip all
// of them silently, since the destructor rejects a warning.
TEST_F(Spawning, WithoutATemplateTheSpawnerOnlyDrifts) {
    Spawner* s = MakeSpawner({0, 0, 0}, 0);
    s->templateToSpawn = nullptr;
    s->spawnOnStart = true;
    s->spawnFrequency = 0.25f;
    Step(10, kDt);
    EXPECT_TRUE(Copies().empty());
    EXPECT_GT(glm::length(s->transform()->position()), 1);
}

TEST_F(Spawning, EnemySpawnMakesOneCopyAtItsPoseWhenCreated) {
    tf::GameObject* g = tf::GameObject::Create("Spawn");
    // Kept inactive while pose and template are set, because the copy is made on activation. An
    // active object would spawn as soon as the component was added, before either was in place.
    g->SetActive(false);
    g->transform()->SetPosition({3, 1, 7});
    g->transform()->SetRotation(tf::math::Euler(0, 30, 0));
    g->AddComponent<EnemySpawn>()->templateToSpawn = crate;
    g->SetActive(true);
    // No frame has run yet: SetActive alone must have made the copy. Unlike Spawner's copies, it
    // also takes over the rotation.
    std::vector<tf::GameObject*> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_LT(glm::distance(copies[0]->transform()->position(), tf::Vector3(3, 1, 7)), 1e-4f);
    EXPECT_NEAR(copies[0]->transform()->eulerAngles().y, 30, 1e-3f);
    Step(20, kDt);
    EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(Spawning, EnemySpawnWithoutATemplateSaysSo) {
    tf::GameObject* g = tf::GameObject::Create("EmptySpawn");
    g->SetActive(false);
    g->AddComponent<EnemySpawn>();
    g->SetActive(true);
    Step(1, kDt);
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(log.CountContaining("EnemySpawn on 'EmptySpawn': no templateToSpawn"), 1);
    // The message was expected, so it is removed before the destructor looks for warnings.
    log.Clear();
}

// --- proximity enabler

class Enabler : public EnemyFixture {
protected:
    ~Enabler() override { EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0); }

    // The enemy at the origin with a visible body and a spare part kept inactive, and the
    // enabler's sphere around it. The enemy sees the player only within 20 m.
    void MakeBystander(bool shown) {
        // Leaves the controller's settings as MakeEnemy made them. The enabler hangs under the
        // enemy, so its sphere moves along with it.
        ai = MakeEnemy({0, 0, 0}, [](AIController&) {});
        body = Part("Body", true);
        spare = Part("Spare", false);
        tf::GameObject* g = tf::GameObject::Create("Enabler");
        g->transform()->SetParent(enemy->transform());
        sphere = g->AddComponent<tf::SphereCollider>();
        sphere->SetIsTrigger(true);
        enabler = g->AddComponent<NPC_Enabler>();
        enabler->AI = ai.get();
        enabler->HideRadius = 40;
        // Sets the starting state by hand on controller and body together. The spare part's
        // renderer is left out and keeps its own enabled flag.
        ai->SetEnabled(shown);
        body->SetEnabled(shown);
        Step();
    }
    // The part's active state belongs to the object and the renderer's enabled flag to the
    // component; the tests change them separately.
    tf::MeshRenderer* Part(const char* name, bool active) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->transform()->SetParent(enemy->transform());
        auto* r = g->AddComponent<tf::MeshRenderer>();
        g->SetActive(active);
        return r;
    }
    bool Shown() const { return ai->enabled() && body->enabled(); }
    // Not the opposite of Shown(): if only one of controller and body was switched, both functions
    // return false and either check fails.
    bool Hidden() const { return !ai->enabled() && !body->enabled(); }

    tf::Ref<AIController> ai;
    tf::Ref<tf::MeshRenderer> body, spare;
    tf::Ref<tf::SphereCollider> sphere;
    tf::Ref<NPC_Enabler> enabler;
};

TEST_F(Enabler, ThePlayerNearShowsTheBystanderAndLeavingHidesIt) {
    MakeBystander(false);
    EXPECT_EQ(sphere->radius(), 40);
    Step(10);
    EXPECT_TRUE(Hidden()) << "the scene's initial state holds until the player comes";
    // 30 m is inside the 40 m sphere but beyond the enemy's 20 m sight, so the enabler is tested
    // without the enemy noticing the player.
    PlacePlayer({0, 1, 30});
    Step(2);
    EXPECT_TRUE(Shown());
    Step(10);
    EXPECT_TRUE(Shown()) << "staying inside keeps it shown";
    PlacePlayer({0, 1, 60});
    Step(2);
    EXPECT_TRUE(Hidden());
    const tf::Vector3 parked = EnemyPos();
    Step(50);
    EXPECT_LT(glm::distance(EnemyPos(), parked), 1e-4f) << "a hidden controller does not run";
    // Inside again, from the other side: entering works repeatedly, not just the first time.
    PlacePlayer({0, 1, -35});
    Step(2);
    EXPECT_TRUE(Shown());
}

TEST_F(Enabler, ARendererUnderAnInactivePartKeepsItsFlag) {
    MakeBystander(true);
    ASSERT_TRUE(spare->enabled());
    // The bystander starts shown, so the player has to enter and leave once before the enabler
    // hides anything.
    PlacePlayer({0, 1, 30});
    Step(2);
    PlacePlayer({0, 1, 60});
    Step(2);
    EXPECT_TRUE(Hidden());
    EXPECT_TRUE(spare->enabled());
    // Switched off while the part is active, it stays off when the part is put away and shown.
    spare->gameObject()->SetActive(true);
    spare->SetEnabled(false);
    spare->gameObject()->SetActive(false);
    PlacePlayer({0, 1, 30});
    Step(2);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(spare->enabled());
}

TEST_F(Enabler, ANonPlayerColliderIsIgnoredForGood) {
    MakeBystander(false);
    tf::GameObject* crate = tf::GameObject::Create("Crate");
    // Starts outside the sphere, so that the later move to z = 30 is a real entry.
    crate->transform()->SetPosition({0, 1, 100});
    auto* crateBody = crate->AddComponent<tf::CharacterController>();
    Step(2);
    crate->transform()->SetPosition({0, 1, 30});
    Step(2);
    EXPECT_TRUE(Hidden());
    // The exclusion is between this sphere and this one collider, which is why the player's own
    // collider still triggers below.
    EXPECT_TRUE(tf::Physics::GetIgnoreCollision(sphere.get(), crateBody));
    // Tagged as the player afterwards, it still wakes nothing: the pair stays ignored.
    crate->tag = "Player";
    // Out and in again, so that a fresh entry would be reported if the pair were not ignored.
    crate->transform()->SetPosition({0, 1, 100});
    Step(2);
    crate->transform()->SetPosition({0, 1, 30});
    Step(2);
    EXPECT_TRUE(Hidden());
    // The real player still does.
    PlacePlayer({0, 1, -30});
    Step(2);
    EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace game::test
