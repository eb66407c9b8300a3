// A Transport level built in code for the mission behaviours: the level controller's parking ring
// under its panel, a vehicle form that moves as a kinematic body (its transform is placed by the
// test), checkpoints with box triggers and minimap markers, and the vehicle's cut-scene rig with
// an animator that has the "Load" and "Drop" triggers.
#pragma once

#include <string>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ProceduralTexture.h"
#include "game/missions/PickDropCheckPoint.h"
#include "game/missions/PickDropEvent.h"
#include "game/missions/PickDropScene.h"
#include "tests/game/GameFixture.h"

namespace game::test {

class MissionFixture : public GameFixture {
protected:
    static constexpr float kStep = 0.02f;  // one physics step per frame
    static constexpr float kPerStep = PickDropCheckPoint::kFillPerSecond * kStep;

    tf::Ref<tf::GameObject> parkingPanel, mainControls;
    tf::Ref<tf::Image> ring;
    tf::AssetRef<tf::Texture> pickIcon, dropIcon;
    tf::Vector3 away{0, 0, -200};

    static tf::AssetRef<tf::Texture> Icon(const std::string& name, const std::string& colour) {
        return tf::AssetRef<tf::Texture>(
            name, tf::ProceduralTexture::FromText("solid a=" + colour, nullptr));
    }

    // Transport level `level` started, the vehicle parked far from every checkpoint.
    void StartTransport(int level) {
        pickIcon = Icon("PickTest", "#20e060");
        dropIcon = Icon("DropTest", "#f08020");
        StartLevel({LevelType::Transport}, level);
        ASSERT_EQ(gm->C_Player, 1);
        tf::GameObject* panel = tf::GameObject::Create("ParkingPanel");
        tf::GameObject* image = tf::GameObject::Create("ParkingRing");
        image->transform()->SetParent(panel->transform());
        ring = image->AddComponent<tf::Image>();
        ring->fillAmount = 0;
        panel->SetActive(false);
        parkingPanel = panel;
        gm->ParkingImage = ring;
        mainControls = tf::GameObject::Create("MainControls");
        gm->MainControls = mainControls;
        Body(vehicle.get());
        vehicle->transform()->SetPosition(away);
        Step();
    }

    // Makes `g` move as a kinematic body with a 2 x 2 x 5 box.
    static tf::BoxCollider* Body(tf::GameObject* g) {
        auto* rb = g->AddComponent<tf::Rigidbody>();
        rb->SetIsKinematic(true);
        rb->SetUseGravity(false);
        auto* box = g->AddComponent<tf::BoxCollider>();
        box->SetSize({2, 2, 5});
        box->SetCenter({0, 1, 0});
        return box;
    }

    // A checkpoint at `at`: a 10 x 4 x 10 box trigger, a minimap marker, the behaviour.
    PickDropCheckPoint* CheckPoint(const std::string& name, const tf::Vector3& at, bool pick,
                                   tf::GameObject* drop = nullptr) {
        tf::GameObject* g = tf::GameObject::Create(name);
        g->SetActive(false);
        g->transform()->SetPosition(at);
        auto* box = g->AddComponent<tf::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({10, 4, 10});
        box->SetCenter({0, 2, 0});
        auto* marker = g->AddComponent<tf::MinimapMarker>();
        marker->SetEnabled(false);
        auto* c = g->AddComponent<PickDropCheckPoint>();
        c->PickPoint = pick;
        c->DropCheckPoint = drop;
        c->PickIcon = pickIcon;
        c->DropIcon = dropIcon;
        g->SetActive(true);
        return c;
    }

    // The vehicle's cut scene: an inactive rig with an animator, and `seats` seated passengers.
    PickDropScene* BusScene(int seats = 2, bool withRig = true) {
        std::string error;
        auto ctl = tf::ParseAnimatorController(
            R"({"parameters": [{"name": "Load", "type": "trigger"}, {"name": "Drop", "type": "trigger"}],
                "defaultState": "Idle",
                "states": [{"name": "Idle"}, {"name": "Boarding"}, {"name": "Leaving"}],
                "anyState": [{"to": "Boarding", "conditions": [{"parameter": "Load", "mode": "If"}]},
                             {"to": "Leaving", "conditions": [{"parameter": "Drop", "mode": "If"}]}]})",
            "test/prisoners", &error);
        EXPECT_TRUE(ctl) << error;
        tf::AnimAssets::AddController("test/prisoners", ctl);
        auto* scene = vehicle->AddComponent<PickDropScene>();
        if (withRig) {
            tf::GameObject* rig = tf::GameObject::Create("CutScene");
            rig->transform()->SetParent(vehicle->transform());
            rig->SetActive(false);
            rig->AddComponent<tf::Animator>()->SetController(ctl);
            rig->AddComponent<PickDropEvent>()->controller = scene;
            scene->CutScene = rig;
        }
        for (int i = 0; i < seats; ++i) {
            tf::GameObject* p = tf::GameObject::Create("Seated" + std::to_string(i));
            p->transform()->SetParent(vehicle->transform());
            scene->SeatedPrisoners.push_back(p->transform());
        }
        Step();  // its first frame
        return scene;
    }

    // Ends the level so that the next StartTransport of the same test begins afresh (the hub
    // persists across scene loads).
    void EndTransport() {
        tf::Destroy(hub->gameObject());
        Step();
        log.Clear();
    }

    void MoveTo(tf::GameObject* g, const tf::Vector3& at) { g->transform()->SetPosition(at); }
    bool PanelShown() const { return parkingPanel && parkingPanel->activeSelf(); }
    bool HudShown() const { return hub->MainPnl->activeSelf(); }
    static int Seated(const PickDropScene* s) {
        int n = 0;
        for (const auto& p : s->SeatedPrisoners) n += p && p->gameObject()->activeSelf();
        return n;
    }
};

}  // namespace game::test
