// The trigger relay: a volume's enter, stay and leave for colliders of one tag become event lists.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/missions/TriggerEventHandler.h"
#include "tests/game/GameFixture.h"

namespace game::test {
namespace {

struct TriggerRelay : GameFixture {
    int enters = 0, stays = 0, exits = 0;
    // Makes a 4 m trigger box at the origin whose three event lists count into the fixture. An
    // empty tag leaves the relay's own default in place, so that the default can be tested too.
    TriggerEventHandler* Volume(const std::string& tag) {
        tf::GameObject* g = tf::GameObject::Create("Volume");
        auto* box = g->AddComponent<tf::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({4, 4, 4});
        auto* relay = g->AddComponent<TriggerEventHandler>();
        if (!tag.empty()) relay->tagToCompare = tag;
        relay->Enter.AddListener([this] { ++enters; });
        relay->Stay.AddListener([this] { ++stays; });
        relay->Exit.AddListener([this] { ++exits; });
        return relay;
    }
    // Starts 50 m from the volume, well outside it, so that a test decides when the overlap
    // begins.
    tf::GameObject* Mover(const std::string& tag, tf::GameObject* parent = nullptr) {
        tf::GameObject* g = tf::GameObject::Create("Mover");
        g->tag = tag;
        if (parent) g->transform()->SetParent(parent->transform());
        g->AddComponent<tf::Rigidbody>()->SetIsKinematic(true);
        g->AddComponent<tf::BoxCollider>();
        g->transform()->SetPosition({0, 0, 50});
        return g;
    }
};

TEST_F(TriggerRelay, ColliderOfTheTagRaisesEnterStayAndExitByStep) {
    struct Case {
        const char* compare;  // empty: the default
        const char* tag;
        bool relays;
    };
    const Case cases[] = {{"", "Player", true},
                          {"", "Enemy", false},
                          {"Enemy", "Enemy", true},
                          {"Enemy", "Player", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compare) + " / " + c.tag);
        // The counters belong to the fixture and would otherwise carry over from one case to the
        // next.
        enters = stays = exits = 0;
        EnterScene("MainScene");
        TriggerEventHandler* relay = Volume(c.compare);
        EXPECT_EQ(relay->tagToCompare, *c.compare ? c.compare : "Player");
        tf::GameObject* m = Mover(c.tag);
        Step(2);
        m->transform()->SetPosition({0, 0, 0});
        // Of the five steps inside, the first raises Enter and the other four raise Stay, so Enter
        // and Stay don't come in the same step. Leaving raises a single Exit, however many steps
        // follow.
        Step(5);
        m->transform()->SetPosition({0, 0, 50});
        Step(3);
        EXPECT_EQ(enters, c.relays ? 1 : 0);
        EXPECT_EQ(stays, c.relays ? 4 : 0);
        EXPECT_EQ(exits, c.relays ? 1 : 0);
    }
}

TEST_F(TriggerRelay, OnlyTheCollidersOwnTagIsCompared) {
    EnterScene("MainScene");
    Volume("");
    tf::GameObject* root = tf::GameObject::Create("Root");
    // The parent has the tag that the relay looks for and the collider's own object has not.
    // Nothing may be raised, so a vehicle or character has to carry the tag on the object that
    // holds its collider.
    root->tag = "Player";
    tf::GameObject* m = Mover("Untagged", root);
    Step();
    m->transform()->SetPosition({0, 0, 0});
    Step(3);
    EXPECT_EQ(enters + stays, 0);
}

}  // namespace
}  // namespace game::test
