// The minimap of the shipped Career 1: it shows with the HUD under the health and stamina bars,
// follows the robot and turns its arrow with it, shows the five enemies as red markers, and a
// killed enemy's marker goes at once while the others stay.
#include <algorithm>
#include <cmath>

#include "engine/kits/Minimap.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/kits/MinimapView.h"
#include "engine/ui/RectTransform.h"
#include "game/world/AIController.h"
#include "tests/e2e/ShippedGame.h"

namespace triform::e2e {
namespace {

class ShippedMinimap : public ShippedGame {
protected:
    void Face(const tf::Transform& target) { FaceRobotTowards(target.position()); }
    tf::MinimapView* View() {
        tf::GameObject* g = Find("CanvasHUD/Minimap");
        return g ? g->GetComponent<tf::MinimapView>() : nullptr;
    }
    static bool Placed(const std::vector<tf::MinimapView::Placed>& placed,
                       const tf::MinimapMarker* m) {
        return std::any_of(placed.begin(), placed.end(), [&](auto& p) { return p.marker == m; });
    }
};

TEST_F(ShippedMinimap, CareerOneMapFollowsTheRobotShowsTheEnemiesAndDropsTheDead) {
    PlayCareerOne();
    tf::MinimapView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->gameObject()->activeInHierarchy());
    EXPECT_TRUE(view->isActiveAndEnabled());
    EXPECT_FALSE(view->raycastTarget);  // taps go through it to the game
    tf::Minimap* map = view->resolvedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map, GM()->Map.get());
    ASSERT_EQ(map->target.get(), Robot()->transform());

    // Under the hub's two bars at the top-left, clear of them.
    const tf::Rect r = view->rectTransform()->screenRect();
    tf::GameObject* stamina = Find(Hub("GameplayRoot/MainPnl/StaminaBarBack"));
    ASSERT_NE(stamina, nullptr);
    const tf::Rect bar = stamina->GetComponent<tf::RectTransform>()->screenRect();
    EXPECT_GT(r.y, bar.yMax());
    EXPECT_LT(r.x, 1920 * 0.25f);
    EXPECT_LT(r.yMax(), 1080 * 0.5f);
    EXPECT_GE(r.width, 240);

    // The five enemies are red markers on it, each where its enemy stands.
    const std::vector<game::AIController*> enemies = CareerOneEnemies();
    ASSERT_EQ(enemies.size(), 5u);
    std::vector<tf::MinimapMarker*> markers;
    for (auto* ai : enemies) {
        auto* m = ai->GetComponent<tf::MinimapMarker>();
        ASSERT_NE(m, nullptr) << ai->gameObject()->name;
        EXPECT_TRUE(m->shown());
        EXPECT_GT(m->color.r, 0.8f);
        EXPECT_LT(m->color.g, 0.35f);
        EXPECT_LT(m->color.b, 0.35f);
        markers.push_back(m);
    }
    auto placed = view->PlaceMarkers();
    for (auto* m : markers) {
        ASSERT_TRUE(Placed(placed, m)) << m->gameObject()->name;
        const auto it =
            std::find_if(placed.begin(), placed.end(), [&](auto& p) { return p.marker == m; });
        const tf::Vector2 want = view->MapToScreen(map->ToMap(m->transform()->position()));
        if (!it->onEdge) {
            EXPECT_LT(glm::distance(it->position, want), 0.01f);
        }
        EXPECT_LE(glm::distance(it->position, view->windowCentre()), view->windowRadius());
    }

    // It follows the robot as it walks and turns its arrow with the robot's heading.
    game::AIController* first = enemies[0];
    tf::Ref<tf::GameObject> firstObject = first->gameObject();
    Face(*first->transform());
    Input().SetAxis("Vertical", 1);
    Run(1);
    Input().SetAxis("Vertical", 0);
    EXPECT_LT(glm::length(map->ToMap(Robot()->transform()->position())), 1e-4f);
    for (float yaw : {0.0f, 90.0f, 200.0f}) {
        Robot()->transform()->SetEulerAngles({0, yaw, 0});
        Step();
        EXPECT_NEAR(tf::math::DeltaAngle(map->arrowAngle(), Robot()->transform()->eulerAngles().y),
                    0, 0.5f)
            << yaw;
    }

    // The robot shoots the first enemy dead: its marker goes at once, the others stay.
    Face(*first->transform());
    Input().SetAxis("Vertical", 1);
    RunUntil(
        [&] {
            Face(*first->transform());
            return glm::distance(first->transform()->position(), Robot()->transform()->position()) <
                   16;
        },
        30);
    Input().SetAxis("Vertical", 0);
    for (int shot = 0; shot < 40 && !first->dead(); ++shot) {
        Face(*first->transform());
        EXPECT_TRUE(markers[0]->shown());
        Tap(std::string(kRobotControls) + "/Fire");
        Run(0.4f);
    }
    ASSERT_TRUE(first->dead());
    EXPECT_TRUE(firstObject);  // the body is still there, sinking
    EXPECT_FALSE(markers[0]->shown());
    placed = view->PlaceMarkers();
    EXPECT_FALSE(Placed(placed, markers[0]));
    for (size_t i = 1; i < markers.size(); ++i)
        EXPECT_TRUE(Placed(placed, markers[i])) << markers[i]->gameObject()->name;

    // Headless, no frame is drawn: the street picture is never made.
    EXPECT_FALSE(view->pictureBuilt());
    EXPECT_EQ(log.CountAtLeast(tf::LogLevel::Warning), 0)
        << ::testing::PrintToString(log.Lines(tf::LogLevel::Warning));
}

}  // namespace
}  // namespace triform::e2e
