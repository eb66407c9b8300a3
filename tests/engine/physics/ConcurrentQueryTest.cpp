/*
 * Checks that physics queries and character move plans give the same answers from many threads as
 * from one, and that applying a plan equals a direct Move. A fixed crowd scene is built and
 * prepared for queries; each agent's ray, sweep and plan are recorded serially, then repeated by
 * all threads and compared exactly. Nothing is moved, stepped or added while the threads run, so
 * the scene they share stays as it was when prepared. The remaining tests look at which part of a
 * compound body a sweep names and when planning is refused.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace tf;

namespace {

constexpr int kWorld = 8, kAgents = 9;

// A floor, a row of walls, a dynamic body of two boxes (one compound object in the physics
// world) and a crowd of character controllers that do not collide with each other.
struct Crowd {
    World world;
    // Bound to the world above it, so the order of these two members matters.
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    std::vector<CharacterController*> agents;
    BoxCollider* bodyFront = nullptr;
    BoxCollider* bodyBack = nullptr;

    Crowd() {
        // Neighbouring agents stand only 1 apart in x with a radius of 0.5, so without this they
        // could block each other's moves and plans.
        physics.IgnoreLayerCollision(kAgents, kAgents);
        test::MakeBox("floor", Vector3(0, -0.5f, 0), Vector3(100, 1, 100), false, kWorld);
        for (int i = 0; i < 6; ++i)
            test::MakeBox("wall", Vector3(-15 + 6.0f * float(i), 1.5f, 4), Vector3(2, 3, 2), false,
                          kWorld);
        GameObject* body = GameObject::Create("body");
        body->layer = kWorld;
        body->transform()->SetPosition(Vector3(0, 1, -8));
        body->AddComponent<Rigidbody>()->SetUseGravity(false);
        // The parts meet at z = -8: the front one covers z = -8 to -6, the back one -10 to -8.
        bodyFront = AddPart(body, "front", Vector3(0, 0, 1));
        bodyBack = AddPart(body, "back", Vector3(0, 0, -1));
        for (int i = 0; i < 40; ++i) {
            GameObject* g = GameObject::Create("agent");
            g->layer = kAgents;
            g->transform()->SetPosition(Vector3(-20 + float(i), 1.1f, float(i % 7) - 3));
            auto* cc = g->AddComponent<CharacterController>();
            cc->SetRadius(0.5f);
            cc->SetHeight(2);
            cc->stepOffset = 0;
            agents.push_back(cc);
        }
        // Has to follow the last collider, since adding one makes plans fail until this is called
        // again.
        physics.PrepareQueries();
    }
    static BoxCollider* AddPart(GameObject* body, const char* name, const Vector3& offset) {
        GameObject* g = GameObject::Create(name);
        g->layer = kWorld;
        g->transform()->SetParent(body->transform(), false);
        g->transform()->SetLocalPosition(offset);
        auto* b = g->AddComponent<BoxCollider>();
        b->SetSize(Vector3(2, 2, 2));
        return b;
    }
};

// Everything the queries answer for agent i, in one record to compare.
struct Answers {
    bool rayHit = false, sweepHit = false, planned = false;
    const Collider* rayCollider = nullptr;
    const Collider* sweepCollider = nullptr;
    float rayDistance = 0, sweepDistance = 0;
    CharacterMove move;
    // Distances and positions are compared exactly, and colliders by address, so both records must
    // come from the same Crowd.
    bool operator==(const Answers& o) const {
        return rayHit == o.rayHit && sweepHit == o.sweepHit && planned == o.planned &&
               rayCollider == o.rayCollider && sweepCollider == o.sweepCollider &&
               rayDistance == o.rayDistance && sweepDistance == o.sweepDistance &&
               move.position == o.move.position && move.displacement == o.move.displacement &&
               move.flags == o.move.flags;
    }
};

Answers Ask(Crowd& c, int i) {
    Answers a;
    const CharacterController* cc = c.agents[size_t(i)];
    const Vector3 p = cc->transform()->position();
    RaycastHit hit;
    a.rayHit = c.physics.Raycast(p, Vector3(0, -1, 0), hit, 3, 1 << kWorld,
                                 QueryTriggerInteraction::Ignore);
    // hit is used for both queries, so its fields are copied only on a hit; a miss leaves null and
    // 0, which compare equal between runs.
    a.rayCollider = a.rayHit ? hit.collider.get() : nullptr;
    a.rayDistance = a.rayHit ? hit.distance : 0;
    // Towards the walls (some agents), or the dynamic body (others), past the other agents.
    const Vector3 dir = i % 2 ? Vector3(0, 0, 1) : Vector3(-p.x / 20, 0, -1);
    a.sweepHit =
        c.physics.SphereCast(Vector3(p.x, 1, p.z), 0.3f, dir, hit, 12,
                             (1 << kWorld) | (1 << kAgents), QueryTriggerInteraction::Ignore, cc);
    a.sweepCollider = a.sweepHit ? hit.collider.get() : nullptr;
    a.sweepDistance = a.sweepHit ? hit.distance : 0;
    a.planned = c.physics.PlanCharacterMove(*cc, Vector3(0.3f, 0, 2.5f), a.move);
    return a;
}

TEST(ConcurrentQueries, ThreadsAskingAtOnceGetTheSerialAnswers) {
    Crowd c;
    const int n = int(c.agents.size());
    std::vector<Answers> serial;
    int blocked = 0, compoundHits = 0;
    for (int i = 0; i < n; ++i) {
        serial.push_back(Ask(c, i));
        ASSERT_TRUE(serial.back().planned);
        blocked += serial.back().move.flags != 0;
        compoundHits +=
            serial.back().sweepCollider == c.bodyFront || serial.back().sweepCollider == c.bodyBack;
    }
    // Guards against a scene where little is hit, in which equal answers would prove little.
    ASSERT_GT(blocked, 3) << "some moves should run into the walls";
    ASSERT_GE(compoundHits, 3) << "some sweeps should hit the two-box body";

    constexpr int kThreads = 6, kRounds = 40;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r)
                for (int k = 0; k < n; ++k) {
                    // Threads start 5 agents apart, so they tend to ask about different agents at
                    // the same moment; with 40 agents, t = 5 and k = 20 gives 45 % 40 = 5.
                    const int i = (k + t * 5) % n;
                    mismatches[size_t(t)] += !(Ask(c, i) == serial[size_t(i)]);
                }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}

// A sweep that hits a body made of several colliders names the collider it hit.
TEST(ConcurrentQueries, SweepIntoABodyReportsThePartHit) {
    struct Case {
        float z;
        Vector3 dir;
        bool front;
    };
    for (const Case& k : {Case{0, Vector3(0, 0, -1), true}, Case{-16, Vector3(0, 0, 1), false}}) {
        // Both sweeps start 6 from the nearer end of the body, from opposite sides.
        Crowd c;
        RaycastHit hit;
        ASSERT_TRUE(c.physics.SphereCast(Vector3(0, 1, k.z), 0.3f, k.dir, hit, 20, 1 << kWorld,
                                         QueryTriggerInteraction::Ignore));
        EXPECT_EQ(hit.collider, k.front ? c.bodyFront : c.bodyBack) << k.z;
    }
}

// Planning and then applying moves the controller exactly as Move does.
TEST(CharacterMovePlan, PlanThenApplyIsMove) {
    const Vector3 deltas[] = {Vector3(0.3f, 0, 2.5f), Vector3(0, 0, 0.05f), Vector3(-1, 0, 0)};
    std::vector<Vector3> moved;
    std::vector<uint32_t> movedFlags;
    {
        // This scope ends the first crowd before the second is built; plain positions and flags
        // are kept, as they stay meaningful without it.
        Crowd c;
        for (int i = 0; i < int(c.agents.size()); ++i) {
            movedFlags.push_back(c.agents[size_t(i)]->Move(deltas[i % 3]));
            moved.push_back(c.agents[size_t(i)]->transform()->position());
        }
    }
    Crowd c;
    for (int i = 0; i < int(c.agents.size()); ++i) {
        CharacterController& cc = *c.agents[size_t(i)];
        const Vector3 before = cc.transform()->position();
        CharacterMove plan;
        // Earlier agents have already been moved by then, so this also needs ApplyCharacterMove to
        // leave the world prepared.
        ASSERT_TRUE(c.physics.PlanCharacterMove(cc, deltas[i % 3], plan));
        EXPECT_EQ(cc.transform()->position(), before) << "planning moves nothing";
        c.physics.ApplyCharacterMove(cc, plan);
        EXPECT_EQ(cc.transform()->position(), moved[size_t(i)]) << i;
        EXPECT_EQ(cc.collisionFlags(), movedFlags[size_t(i)]) << i;
        EXPECT_EQ(plan.displacement, moved[size_t(i)] - before) << i;
    }
}

TEST(CharacterMovePlan, RefusedUntilTheWorldIsPreparedOrForBadInput) {
    Crowd c;
    CharacterController& cc = *c.agents[0];
    CharacterMove plan;
    EXPECT_TRUE(c.physics.PlanCharacterMove(cc, Vector3(1, 0, 0), plan));
    test::MakeBox("new wall", Vector3(0, 1, 0), Vector3(1), false, kWorld);
    EXPECT_FALSE(c.physics.PlanCharacterMove(cc, Vector3(1, 0, 0), plan));
    c.physics.PrepareQueries();
    EXPECT_TRUE(c.physics.PlanCharacterMove(cc, Vector3(1, 0, 0), plan));
    // The world is prepared again by now, so it is the NaN that has to cause the refusal.
    EXPECT_FALSE(c.physics.PlanCharacterMove(cc, Vector3(NAN, 0, 0), plan));
    cc.SetEnabled(false);
    EXPECT_FALSE(c.physics.PlanCharacterMove(cc, Vector3(1, 0, 0), plan));
}

}  // namespace
