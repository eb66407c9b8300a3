// A gameplay level over a real navigation mesh (a wide floor and, apart from it, a small pit
// 3 m below a wide plateau, which no path leaves) with ground enemies built in code: an agent, an
// animator whose attack clip raises OnAttack, an audio source, a detection sphere, and a player to
// detect.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/HealthController.h"
#include "game/world/AIController.h"
#include "game/world/EnemyDetector.h"
#include "tests/game/GameFixture.h"

namespace game::test {

// Sets up what a ground enemy needs to move, detect and shoot, and gives tests the means to drive
// it. The constructor bakes the mesh and makes it current before the level starts, then adds a
// distant player. A test calls MakeEnemy(), moves the player with PlacePlayer() and waits with
// RunUntil(), reading the outcome from the enemy's components or from Shots(). The component
// fields describe the enemy made last, so a test with several must keep its own pointers.
inline const tf::Vector3 kPit{0, 0, 400};  // floor centre of the pit

class EnemyFixture : public GameFixture {
protected:
    // Bakes from boxes in a local world that ends with this function, so only the mesh survives.
    // Box tops are the walking surfaces: a centre at -0.5 with height 1 gives a floor at 0, and
    // 2.5 gives a plateau at 3.
    static std::shared_ptr<tf::NavMeshData> BakeMesh() {
        tf::World bakeWorld;
        auto box = [](const char* name, const tf::Vector3& pos, const tf::Vector3& size) {
            tf::GameObject* g = tf::GameObject::Create(name);
            g->transform()->SetPosition(pos);
            g->AddComponent<tf::BoxCollider>()->SetSize(size);
        };
        box("floor", {0, -0.5f, 0}, {200, 1, 200});
        box("pit", kPit - tf::Vector3(0, 0.5f, 0), {5, 1, 5});
        // The four plateau boxes leave a 5 by 5 hole right above the pit: this one starts 40.25 -
        // 75.5 / 2 = 2.5 from the centre. At z 322 the plateau begins, far from the floor's edge
        // at 100, so no path joins the two.
        box("plateauN", kPit + tf::Vector3(0, 2.5f, 40.25f), {160, 1, 75.5f});
        box("plateauS", kPit + tf::Vector3(0, 2.5f, -40.25f), {160, 1, 75.5f});
        box("plateauE", kPit + tf::Vector3(40.25f, 2.5f, 0), {75.5f, 1, 5});
        box("plateauW", kPit + tf::Vector3(-40.25f, 2.5f, 0), {75.5f, 1, 5});
        std::string error;
        auto mesh = tf::NavMeshData::Bake(tf::NavMesh::GatherStaticGeometry(bakeWorld),
                                          tf::NavMeshBuildSettings{}, &error);
        EXPECT_TRUE(mesh) << error;
        return mesh;
    }

    static std::shared_ptr<tf::AnimatorController> Controller(float attackEventTime) {
        using tf::AnimatorParameterType;
        auto clip = std::make_shared<tf::AnimationClip>();
        clip->name = "Attack0";
        clip->length = 0.5f;
        // The event has to lie within the clip's 0.5 s. It sets the firing moment: 0.1 is about 5
        // frames after the attack starts, 0 is its very start.
        clip->events.push_back({attackEventTime, "OnAttack", tf::Value(0)});
        auto c = std::make_shared<tf::AnimatorController>();
        c->name = "EnemyTest";
        for (const char* b : {"Idle", "Walk", "Follow"})
            c->parameters.push_back({b, AnimatorParameterType::Bool, 0});
        // Hit and Dead are declared without a transition that uses them, so they never change the
        // state here.
        for (const char* t : {"Hit", "Dead", "Attack0"})
            c->parameters.push_back({t, AnimatorParameterType::Trigger, 0});
        tf::AnimatorState idle;
        idle.name = "Idle";
        tf::AnimatorState attack;
        attack.name = "Attack";
        attack.clip = clip;
        tf::AnimatorTransition back;
        // Targets are positions in c->states, 0 for Idle and 1 for Attack, so the order in that
        // list must match.
        back.to = 0;
        back.hasExitTime = true;
        attack.transitions.push_back(back);
        c->states = {idle, attack};
        tf::AnimatorTransition toAttack;
        toAttack.to = 1;
        // Lets a new trigger restart an attack whose clip still plays. Attacks closer together
        // than 0.5 s, such as those with zero delay, depend on it.
        toAttack.canTransitionToSelf = true;
        toAttack.conditions.push_back({c->FindParameter("Attack0"), tf::ConditionMode::If, 0});
        c->anyState.push_back(toAttack);
        return c;
    }

    EnemyFixture() {
        mesh = BakeMesh();
        tf::NavMesh::SetCurrent(mesh);
        StartLevel({.target = 100000});
        shot = tf::GameObject::Create("EnemyShot");
        shot->SetActive(false);
        player = tf::GameObject::Create("Robot");
        player->tag = "Player";
        // 200 from both the origin and the pit, so enemies made at either place do not detect the
        // player before a test moves it.
        player->transform()->SetPosition({0, 1, 200});
        player->AddComponent<tf::CharacterController>();
        playerHealth = player->AddComponent<HealthController>();
    }
    // The current mesh is global and would otherwise stay set for the next test.
    ~EnemyFixture() override { tf::NavMesh::SetCurrent(nullptr); }

    // An enemy at `pos` (on the mesh), set up by `setUp` before its first frame.
    template <class F>
    AIController* MakeEnemy(const tf::Vector3& pos, F&& setUp, float attackEventTime = 0.1f) {
        tf::GameObject* g = tf::GameObject::Create("Enemy");
        g->tag = "Enemy";
        // Switched off until setUp has run, so the components wake with their final settings. If
        // setUp puts the enemy under an inactive parent, it stays asleep until that parent is
        // switched on.
        g->SetActive(false);
        g->transform()->SetPosition(pos);
        agent = g->AddComponent<tf::NavMeshAgent>();
        animator = g->AddComponent<tf::Animator>();
        animator->SetController(Controller(attackEventTime));
        source = g->AddComponent<tf::AudioSource>();
        auto* ai = g->AddComponent<AIController>();
        ai->DetectRange = 20;
        ai->AttackDistance = 8;
        ai->runSpeed = 4;
        ai->walkSpeed = 3;
        ai->Aggressive = true;
        tf::GameObject* gun = tf::GameObject::Create("Gun");
        gun->transform()->SetParent(g->transform());
        gun->transform()->SetLocalPosition({0, 1, 1});
        EnemyProjectiles attack;
        attack.shotTemplate = shot;
        attack.spawnPoints.push_back(gun->transform());
        attack.attackDelay = 1;
        ai->Attacks.push_back(attack);
        tf::GameObject* detector = tf::GameObject::Create("Detector");
        detector->transform()->SetParent(g->transform());
        detector->transform()->SetLocalPosition({0, 0, 0});
        detectorSphere = detector->AddComponent<tf::SphereCollider>();
        detectorSphere->SetIsTrigger(true);
        detector->AddComponent<EnemyDetector>()->AI = ai;
        setUp(*ai);
        g->SetActive(true);
        enemy = g;
        Step();
        return ai;
    }

    void PlacePlayer(const tf::Vector3& p) { player->transform()->SetPosition(p); }
    tf::Vector3 EnemyPos() const { return enemy->transform()->position(); }
    // Includes the height: a player 8 away on the flat and 1 up is sqrt(65), about 8.06, from the
    // enemy.
    float PlayerDistance() const {
        return glm::distance(player->transform()->position(), EnemyPos());
    }
    static int Shots() {
        int n = 0;
        for (tf::GameObject* g : tf::World::Current().objects())
            if (g->name == "EnemyShot(Clone)" && g->activeInHierarchy()) ++n;
        return n;
    }
    // Steps until `done` holds or `seconds` of game time have passed; true when it held.
    template <class P>
    bool RunUntil(P&& done, float seconds) {
        // Adding 0.5 rounds to the nearest step count, so 0.2 s gives 10 steps even if the
        // division lands just below 10. The condition is tested before each step and once after
        // the last, so one that already holds costs no step.
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    std::shared_ptr<tf::NavMeshData> mesh;
    tf::Ref<tf::GameObject> shot, player, enemy;
    tf::Ref<HealthController> playerHealth;
    tf::Ref<tf::NavMeshAgent> agent;
    tf::Ref<tf::Animator> animator;
    tf::Ref<tf::AudioSource> source;
    tf::Ref<tf::SphereCollider> detectorSphere;
};

}  // namespace game::test
