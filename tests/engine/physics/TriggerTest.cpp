/*
 * Checks which trigger messages each physics step produces when colliders move, resize, switch
 * off, change layer or get destroyed. Most scenarios are tables of beats: an action changes the
 * shared scene, one step runs, and the log must match the expected lines exactly. State carries
 * over from beat to beat, so the order within a case matters, while each case starts from a fresh
 * scene. Separate tests cover a body with several colliders, overlaps without a body, and a
 * handler that disables a collider during delivery.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace tf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using tf::test::PhysicsRecorder;

namespace {

constexpr float kStep = 0.02f;

// A trigger box "zone" at the origin and a kinematic "player" sphere, each recording what it
// hears into one list (the zone's lines start with "zone ", the player's with "player ").
struct TriggerScene {
    // Must exist before the constructor body runs, because the objects created there join a world
    // without being passed one.
    World world;
    std::vector<std::string> log;
    BoxCollider* zone;
    GameObject* player;
    SphereCollider* body;
    TriggerScene() {
        // Size 4 around the origin reaches 2 units to each side.
        zone = test::MakeBox("zone", Vector3(0), Vector3(4), true);
        auto* zr = zone->gameObject()->AddComponent<PhysicsRecorder>();
        zr->out = &log;
        zr->prefix = "zone ";
        player = GameObject::Create("player");
        // Being kinematic, the player stays where At() puts it, and its body is what lets the pair
        // trigger at all, since static colliders do not trigger each other.
        player->AddComponent<Rigidbody>()->SetIsKinematic(true);
        body = player->AddComponent<SphereCollider>();
        auto* pr = player->AddComponent<PhysicsRecorder>();
        pr->out = &log;
        pr->prefix = "player ";
        // Far outside the zone, so the first step of a scene has nothing to report.
        At(10);
    }
    void At(float x) { player->transform()->SetPosition(Vector3(x, 0, 0)); }
    void Step() { world.Step(kStep); }
};

// One scripted step: an action before stepping, and the messages that step must produce.
struct Beat {
    std::function<void(TriggerScene&)> before;
    // Compared in order and in full, so an extra, missing or swapped line fails the beat.
    std::vector<std::string> expect;
};

struct SequenceCase {
    const char* name;
    std::vector<Beat> beats;
};

void Inside(TriggerScene& s) {
    s.At(0);
}
void Outside(TriggerScene& s) {
    s.At(10);
}
void Nothing(TriggerScene&) {}

// The zone's line comes before the player's in each pair of messages; the comparison depends on
// that delivery order.
const std::vector<std::string> kEnter{"zone enter:player", "player enter:zone"};
const std::vector<std::string> kStay{"zone stay:player", "player stay:zone"};
const std::vector<std::string> kExit{"zone exit:player", "player exit:zone"};
const std::vector<std::string> kNone{};

class TriggerSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TriggerSequence, ProducesExactlyTheMessagesOfEachStep) {
    TriggerScene s;
    // A step with the player outside proves the scene starts silent, so the lines of the first
    // beat come from that beat alone.
    s.Step();
    ASSERT_THAT(s.log, IsEmpty());
    int i = 0;
    for (const Beat& b : GetParam().beats) {
        // Cleared before the action, not after it, so a message sent by the action itself would
        // fail the beat too.
        s.log.clear();
        b.before(s);
        s.Step();
        EXPECT_THAT(s.log, ElementsAreArray(b.expect)) << "beat " << i;
        ++i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerSequence,
    ::testing::Values(
        SequenceCase{"PassThrough",
                     {{Inside, kEnter},
                      {Nothing, kStay},
                      {Nothing, kStay},
                      {Outside, kExit},
                      {Nothing, kNone}}},
        SequenceCase{"DisableMidOverlapLeavesSilentlyAndReEnableEntersAgain",
                     {{Inside, kEnter},
                      {[](TriggerScene& s) { s.body->SetEnabled(false); }, kNone},
                      {Nothing, kNone},
                      {[](TriggerScene& s) { s.body->SetEnabled(true); }, kEnter},
                      {Nothing, kStay}}},
        SequenceCase{"DeactivateMidOverlapLeavesSilently",
                     {{Inside, kEnter},
                      {[](TriggerScene& s) { s.player->SetActive(false); }, kNone},
                      {Outside, kNone},
                      {[](TriggerScene& s) { s.player->SetActive(true); }, kNone},
                      {Inside, kEnter}}},
        SequenceCase{"DisabledTriggerSilentToo",
                     {{Inside, kEnter},
                      {[](TriggerScene& s) { s.zone->SetEnabled(false); }, kNone},
                      {[](TriggerScene& s) { s.zone->SetEnabled(true); }, kEnter}}},
        SequenceCase{
            "IgnoreCollisionMidOverlapEndsThePairWithoutExit",
            {{Inside, kEnter},
             {[](TriggerScene& s) { Physics::IgnoreCollision(s.zone, s.body); }, kNone},
             {Outside, kNone},
             {Inside, kNone},
             {[](TriggerScene& s) { Physics::IgnoreCollision(s.zone, s.body, false); }, kEnter}}},
        SequenceCase{
            "IgnoredLayersNeverMeet",
            {{[](TriggerScene& s) {
                  // The layer and the ignore rule are set before the player moves in, so no pair
                  // ever starts. Lifting the rule in the next beat makes the standing overlap
                  // enter without any movement.
                  s.player->layer = 5;
                  Physics::IgnoreLayerCollision(0, 5);
                  Inside(s);
              },
              kNone},
             {[](TriggerScene& s) { Physics::IgnoreLayerCollision(0, 5, false); }, kEnter}}},
        SequenceCase{"DestroyedMidOverlapLeavesSilently",
                     {{Inside, kEnter},
                      {[](TriggerScene& s) { Destroy(s.player); }, kStay},  // gone at frame end
                      {Nothing, kNone}}},
        SequenceCase{"GrowingSphereEntersWithoutMoving",
                     {{[](TriggerScene& s) { s.At(3); }, kNone},
                      {[](TriggerScene& s) { s.body->SetRadius(1.2f); }, kEnter},
                      {[](TriggerScene& s) { s.body->SetRadius(0.5f); }, kExit}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Triggers, PlayerWithTwoCollidersGetsAPairPerColliderAndLosesOnlyTheDisabledOne) {
    World world;
    std::vector<std::string> log;
    BoxCollider* zone = test::MakeBox("zone", Vector3(0), Vector3(6), true);
    auto* zr = zone->gameObject()->AddComponent<PhysicsRecorder>();
    zr->out = &log;
    zr->prefix = "zone ";
    // The body sits on the root; the two colliders are on children, so the root hears through
    // the rigid body rule and each child hears for itself.
    GameObject* root = GameObject::Create("player");
    root->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* rr = root->AddComponent<PhysicsRecorder>();
    rr->out = &log;
    rr->prefix = "player ";
    GameObject* feet = GameObject::Create("feet");
    GameObject* head = GameObject::Create("head");
    feet->transform()->SetParent(root->transform());
    head->transform()->SetParent(root->transform());
    head->transform()->SetLocalPosition(Vector3(0, 1, 0));
    feet->AddComponent<SphereCollider>();
    auto* headCol = head->AddComponent<SphereCollider>();
    // The children follow the root, which puts feet at y 0 and head at y 1, both within the zone's
    // reach of 3.
    root->transform()->SetPosition(Vector3(0));
    world.Step(kStep);
    // Sorted because the order in which the two pairs report is not part of what this test fixes.
    std::sort(log.begin(), log.end());
    // The root hears one enter for each child collider, hence the same line twice, while the zone
    // is told the child that was met, not the root.
    EXPECT_THAT(log, ElementsAre("player enter:zone", "player enter:zone", "zone enter:feet",
                                 "zone enter:head"));
    log.clear();
    // Ends only the head's pair, without an exit; the feet's pair must carry on with stay rather
    // than start over.
    headCol->SetEnabled(false);
    world.Step(kStep);
    std::sort(log.begin(), log.end());
    EXPECT_THAT(log, ElementsAre("player stay:zone", "zone stay:feet"));
    log.clear();
    root->transform()->SetPosition(Vector3(20, 0, 0));
    world.Step(kStep);
    std::sort(log.begin(), log.end());
    // Just one exit on each side: the head's pair had already ended when its collider was
    // disabled.
    EXPECT_THAT(log, ElementsAre("player exit:zone", "zone exit:feet"));
}

TEST(Triggers, StaticCollidersNeverTriggerEachOther) {
    World world;
    std::vector<std::string> log;
    BoxCollider* zone = test::MakeBox("zone", Vector3(0), Vector3(4), true);
    auto* zr = zone->gameObject()->AddComponent<PhysicsRecorder>();
    zr->out = &log;
    // The crate spans x 0 to 1, well within the zone's -2 to 2, so the silence cannot come from a
    // lack of overlap.
    test::MakeBox("crate", Vector3(0.5f, 0, 0), Vector3(1));
    for (int i = 0; i < 3; ++i) world.Step(kStep);
    EXPECT_THAT(log, IsEmpty());
}

// Switches the other collider off when it enters.
class Kill final : public Behaviour {
    TF_COMPONENT(Kill)
public:
    // Stays at 1 only if the disabled collider does not enter again on a later step.
    int enters = 0;
    void OnTriggerEnter(Collider& c) override {
        ++enters;
        // Runs while the physics step is still delivering messages, so the pair loses a collider
        // before its other side has been told.
        c.SetEnabled(false);
    }
};

TEST(Triggers, MessagesMayDisableTheOtherColliderSafely) {
    // The zone switches the player's collider off on enter: the player must not hear a message
    // for a collider that left, and nothing may crash.
    TriggerScene s;
    auto* kill = s.zone->gameObject()->AddComponent<Kill>();
    s.log.clear();
    s.At(0);
    s.Step();
    // With the collider now off, a second step must add neither a stay, an exit nor another enter.
    s.Step();
    EXPECT_EQ(kill->enters, 1);
    EXPECT_THAT(s.log, ElementsAre("zone enter:player"));
}

}  // namespace
