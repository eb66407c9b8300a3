// The minimap kit: markers registering with the scene's maps, their active flag and hiding,
// the projection of world points into the map by the tracked transform's position and heading,
// the widget's placement of markers inside its window (or on its rim), its geometry over the
// street picture, and what it costs headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/kits/CityGenerator.h"
#include "engine/kits/Minimap.h"
#include "engine/kits/MinimapMarker.h"
#include "engine/kits/MinimapView.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/kits/KitsFixture.h"

namespace tf::test {
namespace {

constexpr float kStep = 1.0f / 60;

// Draws nothing but asks for every frame's geometry, as a back end with pixels does.
class GeometryOnlyBackend final : public RenderBackend {
public:
    // This answer is what makes the render system collect overlay geometry; the headless test
    // below compares it with having no back end at all.
    bool drawsPixels() const override { return true; }
    int Draw(const FrameData& frame) override { return int(frame.overlay.commands.size()); }
    bool ReadPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
    std::string description() const override { return "geometry only"; }
};

// The player stands off the origin and the map covers 120 m from its centre to its rim, so an
// offset of 60 m is half way out. Helpers place markers relative to the player and build a view
// whose window has a known centre and radius in pixels.
class MinimapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(1920, 1080);
        player = GameObject::Create("Player");
        // With the player at the origin, a projection that forgot to subtract the centre would
        // still pass.
        player->transform()->SetPosition({100, 0, 50});
        GameObject* m = GameObject::Create("Minimap");
        map = m->AddComponent<Minimap>();
        map->radius = 120;
        map->SetTarget(player->transform());
        world.Step(kStep);
    }
    MinimapMarker* Marker(const std::string& name, const Vector3& offset) {
        GameObject* g = GameObject::Create(name);
        // The offset is added to where the player is at this moment. A marker does not move along
        // when the player is moved later.
        g->transform()->SetPosition(player->transform()->position() + offset);
        return g->AddComponent<MinimapMarker>();
    }
    // A 300 x 300 view at the top-left of a 1920 x 1080 canvas (one canvas unit per pixel):
    // its window is centred at (190, 320) with a radius of 150 - rim.
    MinimapView* View(bool round = true) {
        GameObject* c = GameObject::Create("Canvas");
        c->AddComponent<RectTransform>();
        c->AddComponent<Canvas>();
        GameObject* v = GameObject::Create("Map");
        v->transform()->SetParent(c->transform(), false);
        auto* rt = v->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
        rt->sizeDelta = {300, 300};
        // Anchor and pivot are both the top-left corner and canvas y grows upwards, so the
        // window's centre lies at x = 40 + 150 = 190 and, counted down from the top of the screen,
        // y = 170 + 150 = 320.
        rt->anchoredPosition = {40, -170};
        auto* view = v->AddComponent<MinimapView>();
        view->map = map;
        view->round = round;
        view->rimWidth = 6;
        return view;
    }
    static bool Contains(const std::vector<MinimapMarker*>& list, const MinimapMarker* m) {
        return std::find(list.begin(), list.end(), m) != list.end();
    }
    void Turn(float yaw) { player->transform()->SetEulerAngles({0, yaw, 0}); }

    // Declared first, so it is destroyed last, after the references to objects living in it.
    World world;
    Ref<GameObject> player;
    Ref<Minimap> map;
};

const Vector2 kCentre{190, 320};
// Half of the 300-pixel view less the rim of 6: 150 - 6 = 144.
constexpr float kRadius = 144;

TEST_F(MinimapTest, MarkersRegisterWhileEnabledOnActiveObjects) {
    MinimapMarker* a = Marker("A", {10, 0, 0});
    // The raw pointer must not be used once the object is destroyed, while the Ref can still be
    // asked and then reads as empty.
    Ref<MinimapMarker> ra = a;
    EXPECT_TRUE(Contains(MinimapMarker::registered(), a));
    EXPECT_TRUE(Contains(map->ShownMarkers(), a));

    a->SetEnabled(false);
    EXPECT_FALSE(Contains(MinimapMarker::registered(), a));
    EXPECT_FALSE(a->shown());
    a->SetEnabled(true);
    EXPECT_TRUE(Contains(map->ShownMarkers(), a));

    a->gameObject()->SetActive(false);
    EXPECT_FALSE(Contains(MinimapMarker::registered(), a));
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(Contains(MinimapMarker::registered(), a));

    // A copy of a live marked object is a marker of its own, registered beside its source.
    GameObject* copy = Instantiate(a->gameObject());
    auto* b = copy->GetComponent<MinimapMarker>();
    // The copy must bring its own component. Switching it off below may take only that one out of
    // the list and must leave the source registered.
    ASSERT_NE(b, a);
    EXPECT_TRUE(Contains(MinimapMarker::registered(), a));
    EXPECT_TRUE(Contains(MinimapMarker::registered(), b));
    EXPECT_TRUE(b->shown());
    b->gameObject()->SetActive(false);
    EXPECT_TRUE(Contains(MinimapMarker::registered(), a));

    Destroy(a->gameObject());
    // The list is empty after this step because the copy was already unregistered by being
    // deactivated, and the source is now destroyed.
    world.Step(kStep);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(MinimapMarker::registered().empty());
}

TEST_F(MinimapTest, OnlyActiveUnhiddenMarkersAreShown) {
    // A marker shows only while its flag is on and it is not hidden. The two are independent: Show
    // undoes Hide in the last case, while the flag being off is enough on its own to keep a marker
    // away.
    const struct {
        bool isActive, hide, show;
        bool shown;
    } cases[] = {
        {true, false, false, true},  {false, false, false, false}, {true, true, false, false},
        {false, true, false, false}, {true, true, true, true},
    };
    for (const auto& c : cases) {
        MinimapMarker* m = Marker("M", {5, 0, 5});
        // This is the marker's own field, not the object's active state. Clearing it takes the
        // marker off the map but leaves it registered, unlike SetActive or SetEnabled.
        m->isActive = c.isActive;
        if (c.hide) m->Hide();
        if (c.show) m->Show();
        EXPECT_EQ(m->shown(), c.shown)
            << "active " << c.isActive << " hide " << c.hide << " show " << c.show;
        EXPECT_EQ(Contains(map->ShownMarkers(), m), c.shown);
        EXPECT_TRUE(Contains(MinimapMarker::registered(), m));  // still registered
        // Each case removes its marker, so the next one starts without it.
        Destroy(m->gameObject());
        world.Step(kStep);
    }
    // Hiding stays until shown again: enabling the marker anew does not bring it back.
    MinimapMarker* m = Marker("M", {5, 0, 5});
    m->Hide();
    m->SetEnabled(false);
    m->SetEnabled(true);
    EXPECT_FALSE(m->shown());
}

TEST_F(MinimapTest, WorldPointsProjectByTheTargetsPositionAndHeading) {
    // Map coordinates are metres from the target divided by the radius of 120, with x to the right
    // and y up. North-up, (-24, 120) gives (-0.2, 1). Heading-up, the offset is also turned by the
    // heading: facing east, 60 m east becomes (0, 0.5). At 45 degrees, (60, 60) is 84.85 m
    // straight ahead, so y is 0.70711.
    const struct {
        bool headingUp;
        float yaw;
        Vector3 offset;  // from the player
        Vector2 map;
        float arrow;
    } cases[] = {
        // North-up: the heading turns only the arrow.
        {false, 0, {60, 0, 0}, {0.5f, 0}, 0},
        {false, 0, {0, 0, -30}, {0, -0.25f}, 0},
        {false, 90, {60, 0, 0}, {0.5f, 0}, 90},
        {false, -90, {-24, 0, 120}, {-0.2f, 1}, -90},
        {false, 0, {0, 7, 0}, {0, 0}, 0},  // height does not count
        // Heading-up: what lies ahead is up, whatever the heading; the arrow stays upright.
        {true, 0, {0, 0, 60}, {0, 0.5f}, 0},
        {true, 90, {60, 0, 0}, {0, 0.5f}, 0},
        {true, 90, {0, 0, 60}, {-0.5f, 0}, 0},  // north lies to the left when facing east
        {true, 180, {60, 0, 0}, {-0.5f, 0}, 0},
        {true, -90, {0, 0, 60}, {0.5f, 0}, 0},
        {true, 45, {60, 0, 60}, {0, 0.70711f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "heading-up " << c.headingUp << " yaw " << c.yaw);
        map->rotateWithTarget = c.headingUp;
        Turn(c.yaw);
        const Vector3 world = player->transform()->position() + c.offset;
        const Vector2 m = map->ToMap(world);
        EXPECT_NEAR(m.x, c.map.x, 1e-4f);
        EXPECT_NEAR(m.y, c.map.y, 1e-4f);
        // The difference is taken around the circle, so -90 and 270 count as the same arrow angle.
        EXPECT_NEAR(math::DeltaAngle(c.arrow, map->arrowAngle()), 0, 1e-3f);
        // Going back must return the same ground point. Height is left out of the comparison
        // because the map position does not carry it.
        const Vector3 back = map->FromMap(m);
        EXPECT_NEAR(back.x, world.x, 1e-3f);
        EXPECT_NEAR(back.z, world.z, 1e-3f);
    }
    // The map follows its target as it moves, and another target once told so.
    map->rotateWithTarget = false;
    // No step is taken after the move, so the map must read its target's position when asked: 12 /
    // 120 = 0.1.
    player->transform()->SetPosition({0, 0, 0});
    EXPECT_NEAR(map->ToMap({12, 0, 0}).x, 0.1f, 1e-5f);
    GameObject* other = GameObject::Create("Vehicle");
    other->transform()->SetPosition({-120, 0, 0});
    other->transform()->SetEulerAngles({0, 180, 0});
    map->SetTarget(other->transform());
    // The new target stands at x = -120, which puts the world's origin exactly one radius to the
    // east. Its heading of 180 turns only the arrow, since the map is north-up here.
    EXPECT_NEAR(map->ToMap({0, 0, 0}).x, 1, 1e-5f);
    // 180 and -180 are the same direction, so either sign is accepted.
    EXPECT_NEAR(std::abs(map->arrowAngle()), 180, 1e-3f);
    // Without a target the map stays on its own object, north-up.
    map->target.reset();
    EXPECT_EQ(map->centre(), map->transform()->position());
    EXPECT_EQ(map->heading(), 0);
}

TEST_F(MinimapTest, ViewPlacesMarkersInsideItsWindowAndKeepsOnlyEdgeMarkersBeyondIt) {
    // A distance becomes pixels through both radii: 60 m / 120 m * 144 = 72. For an icon of 20
    // pixels the limit for its centre is 144 - 10 = 134, so 111 m (133.2 pixels) is drawn and 112
    // m (134.4) is dropped.
    const struct {
        bool round, keepOnEdge, headingUp;
        float yaw;
        Vector3 offset;
        // A marker past the limit is dropped unless it keeps to the edge; then it is pulled in
        // along its direction. In the square window, (300, 150) m gives (360, -180) pixels, and
        // scaling by 134 / 360 puts it at (134, -67).
        bool drawn, onEdge;
        // Screen y grows downwards, so a marker to the north has a smaller y than the centre. The
        // offset (90, 90) lands at (108, -108): about 153 pixels out, beyond the round limit, yet
        // within 134 on each axis of the square.
        Vector2 at;  // screen pixels
    } cases[] = {
        {true, false, false, 0, {60, 0, 0}, true, false, kCentre + Vector2(72, 0)},
        {true, false, false, 0, {0, 0, 60}, true, false, kCentre + Vector2(0, -72)},  // up
        {true, false, true, 90, {60, 0, 0}, true, false, kCentre + Vector2(0, -72)},
        // A 20-pixel icon stays whole: its centre keeps 10 pixels from the 144-pixel rim.
        {true, false, false, 0, {0, 0, -111}, true, false, kCentre + Vector2(0, 133.2f)},
        {true, false, false, 0, {0, 0, -112}, false, false, {}},
        {true, true, false, 0, {0, 0, -300}, true, true, kCentre + Vector2(0, 134)},
        {true, true, true, 90, {300, 0, 0}, true, true, kCentre + Vector2(0, -134)},
        // The corner of a square window lies beyond the round one's rim.
        {true, false, false, 0, {90, 0, 90}, false, false, {}},
        {false, false, false, 0, {90, 0, 90}, true, false, kCentre + Vector2(108, -108)},
        {false, true, false, 0, {300, 0, 150}, true, true, kCentre + Vector2(134, -67)},
        {false, false, false, 0, {0, 0, 112}, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.round ? "round" : "square") << " edge " << c.keepOnEdge << " offset "
                     << c.offset.x << "," << c.offset.z);
        map->rotateWithTarget = c.headingUp;
        Turn(c.yaw);
        MinimapView* view = View(c.round);
        MinimapMarker* m = Marker("M", c.offset);
        m->size = 20;
        m->keepOnEdge = c.keepOnEdge;
        EXPECT_NEAR(view->windowRadius(), kRadius, 1e-3f);
        const auto placed = view->PlaceMarkers();
        // A wrong count must stop the case here, because the checks below index the first entry.
        // For a marker that is not drawn the list has to be empty.
        ASSERT_EQ(placed.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(placed[0].marker, m);
            EXPECT_EQ(placed[0].onEdge, c.onEdge);
            EXPECT_NEAR(placed[0].position.x, c.at.x, 1e-2f);
            EXPECT_NEAR(placed[0].position.y, c.at.y, 1e-2f);
            EXPECT_NEAR(placed[0].size, 20, 1e-4f);
        }
        Destroy(m->gameObject());
        // The view's parent is the canvas, so the whole widget goes with it. The step clears both
        // before the next case, whose count of placed markers would otherwise include the old one.
        Destroy(view->transform()->parent()->gameObject());
        world.Step(kStep);
    }
}

// The number of vertices of `mesh` in colour `c`, and their mean position.
std::pair<int, Vector2> VerticesOf(const UiMesh& mesh, const Color& c) {
    // Colours match when the summed difference of red, green and blue is below a thousandth; alpha
    // is ignored.
    int n = 0;
    Vector2 sum(0);
    for (const UiVertex& v : mesh.vertices)
        if (std::abs(v.color.r - c.r) + std::abs(v.color.g - c.g) + std::abs(v.color.b - c.b) <
            1e-3f) {
            ++n;
            sum += v.position;
        }
    // With no match the count is 0 and the position stays zero, which avoids dividing by it.
    return {n, n ? sum / float(n) : sum};
}

TEST_F(MinimapTest, ViewDrawsShownMarkersOverTheStreetsAndTheArrowAlongTheHeading) {
    GameObject* cityObject = GameObject::Create("City");
    auto* city = cityObject->AddComponent<CityGenerator>();
    city->props = false;
    city->colliders = false;
    MinimapView* view = View(true);
    // The markers get colours of their own so that their vertices can be picked out of a mesh
    // shared with the rim and other shapes.
    const Color red{0.9f, 0.1f, 0.1f, 1}, blue{0.1f, 0.2f, 0.9f, 1};
    MinimapMarker* enemy = Marker("Enemy", {60, 0, 0});
    enemy->color = red;
    MinimapMarker* gone = Marker("Gone", {0, 0, 60});
    gone->color = blue;
    gone->Hide();
    auto icon = std::make_shared<Texture>(8, 8);
    MinimapMarker* pickup = Marker("Pickup", {-60, 0, 0});
    pickup->icon = icon;

    // The window samples the street picture where its points lie in the world: its centre at
    // the player, its rim one map radius away.
    UiMesh back;
    // Populate has to run before the picture is used, as the picture is checked to exist only
    // afterwards. The first vertex is the window's centre and the rim points follow it.
    view->Populate(back);
    ASSERT_TRUE(view->pictureBuilt());
    EXPECT_EQ(back.texture, view->picture().texture);
    ASSERT_FALSE(back.vertices.empty());
    const CityMapPicture& pic = view->picture();
    const Vector2 uvCentre = pic.UvAt(player->transform()->position());
    EXPECT_NEAR(back.vertices[0].uv.x, uvCentre.x, 1e-4f);
    EXPECT_NEAR(back.vertices[0].uv.y, uvCentre.y, 1e-4f);
    EXPECT_EQ(back.vertices[0].position, kCentre);
    // 120 m is the map's radius, so this world point belongs at the eastern rim, 144 pixels to the
    // right of the centre.
    const Vector2 uvEast = pic.UvAt(player->transform()->position() + Vector3(120, 0, 0));
    EXPECT_NEAR(back.vertices[1].uv.x, uvEast.x, 1e-4f);  // the first rim point lies east
    EXPECT_NEAR(back.vertices[1].position.x, kCentre.x + kRadius, 1e-3f);
    player->transform()->SetPosition({0, 0, 0});
    // The mesh is emptied first, so that index 0 again means the centre of the newly built window.
    back.Clear();
    view->Populate(back);
    EXPECT_NEAR(back.vertices[0].uv.x, pic.UvAt({0, 0, 0}).x, 1e-4f);
    // The markers were placed around this position, so the player must return before their pixels
    // are checked.
    player->transform()->SetPosition({100, 0, 50});

    std::vector<UiMesh> more;
    view->PopulateMore(more);
    // The indices used below depend on this order of meshes. The icon needs one of its own because
    // it is drawn with a different texture.
    ASSERT_EQ(more.size(), 3u);  // rim and shapes, the icon's picture, the arrow
    const auto [redCount, redAt] = VerticesOf(more[0], red);
    EXPECT_GT(redCount, 0);
    EXPECT_NEAR(redAt.x, kCentre.x + 72, 0.5f);
    EXPECT_NEAR(redAt.y, kCentre.y, 0.5f);
    EXPECT_EQ(VerticesOf(more[0], blue).first, 0);  // hidden: not drawn
    EXPECT_EQ(more[1].texture, icon);
    // Vertices 0 and 2 are opposite corners of the icon's square, so half their sum is its centre,
    // expected 72 pixels to the left for 60 m west.
    ASSERT_EQ(more[1].vertices.size(), 4u);
    EXPECT_NEAR((more[1].vertices[0].position.x + more[1].vertices[2].position.x) / 2,
                kCentre.x - 72, 1e-3f);

    // The arrow's tip (its white point farthest from the centre) turns with the heading.
    const struct {
        float yaw;
        // These are screen directions with y downwards: heading 0 points up as (0, -1), and 90
        // points right.
        Vector2 direction;
    } headings[] = {
        {0, {0, -1}}, {90, {1, 0}}, {180, {0, 1}}, {-90, {-1, 0}}, {45, {0.7071f, -0.7071f}}};
    for (const auto& h : headings) {
        Turn(h.yaw);
        // The list is cleared for each heading, since the count and the last entry should belong
        // to this heading alone.
        more.clear();
        view->PopulateMore(more);
        // The search starts at the centre, so the first arrow-coloured vertex away from it takes
        // over. If none matched, the direction could not be normalised and the checks would fail.
        Vector2 tip = kCentre;
        for (const UiVertex& v : more.back().vertices)
            if (v.color == view->arrowColor &&
                glm::distance(v.position, kCentre) > glm::distance(tip, kCentre))
                tip = v.position;
        const Vector2 d = glm::normalize(tip - kCentre);
        EXPECT_NEAR(d.x, h.direction.x, 1e-3f) << h.yaw;
        EXPECT_NEAR(d.y, h.direction.y, 1e-3f) << h.yaw;
    }

    // Once the enemy is taken down, nothing of it is drawn.
    enemy->isActive = false;
    more.clear();
    view->PopulateMore(more);
    EXPECT_EQ(VerticesOf(more[0], red).first, 0);
}

TEST_F(MinimapTest, StreetPictureShowsStreetsBuildingsAndGroundNorthUp) {
    GameObject* cityObject = GameObject::Create("City");
    // The city is moved off the origin, so the conversion from world to picture has to take its
    // position into account.
    cityObject->transform()->SetPosition({30, 0, -20});
    auto* city = cityObject->AddComponent<CityGenerator>();
    city->props = false;
    city->colliders = false;
    // Pure colours let the pixels be compared for exact equality, with a different one for each
    // kind of surface.
    CityMapColors colors;
    colors.ground = {0, 0, 1, 1};
    colors.block = {0, 1, 0, 1};
    colors.street = {1, 1, 1, 1};
    colors.building = {1, 0, 0, 1};
    const CityMapPicture pic = DrawCityMap(*city, colors, 400, 50);
    ASSERT_TRUE(pic.texture);
    EXPECT_EQ(std::max(pic.texture->width(), pic.texture->height()), 400);
    auto at = [&](const Vector3& w) {
        // A picture position from 0 to 1 is scaled to the texture's size and truncated to a pixel.
        // Exactly 1 would fall one past the last pixel, so the points passed in must lie inside
        // the picture.
        const Vector2 uv = pic.UvAt(w);
        return pic.texture->GetPixel(int(uv.x * float(pic.texture->width())),
                                     int(uv.y * float(pic.texture->height())));
    };
    for (const Vector3& p : city->StreetPoints(12, 7)) EXPECT_EQ(at(p), colors.street);
    const auto buildings = city->Buildings();
    ASSERT_FALSE(buildings.empty());
    for (const auto& b : buildings) EXPECT_EQ(at(b.center), colors.building);
    // Outside the city, within the margin, and at the picture's edge: ground.
    const Vector3 c = cityObject->transform()->position();
    // The picture reaches 50 m past the city, so 25 m beyond its side is half way through the
    // margin.
    EXPECT_EQ(at(c + Vector3(city->sizeX() / 2 + 25, 0, 0)), colors.ground);
    EXPECT_EQ(pic.texture->GetPixel(0, 0), colors.ground);
    // Clamping repeats the edge pixels, which are ground, so a window reaching past the picture
    // shows more ground and not the city again from the other side.
    EXPECT_EQ(pic.texture->wrap, TextureWrap::Clamp);
    // North (world +Z) is the top of the picture, east its right.
    EXPECT_LT(pic.UvAt(c + Vector3(0, 0, 100)).y, pic.UvAt(c).y);
    EXPECT_GT(pic.UvAt(c + Vector3(100, 0, 0)).x, pic.UvAt(c).x);
    EXPECT_NEAR(pic.UvAt(c).x, 0.5f, 0.01f);
    EXPECT_NEAR(pic.UvAt(c).y, 0.5f, 0.01f);
}

TEST_F(MinimapTest, HeadlessFramesBuildNoMapGeometryButDrawnFramesDo) {
    for (bool pixels : {false, true}) {
        SCOPED_TRACE(pixels ? "drawn" : "headless");
        World w;
        auto& render =
            w.AddSystem<RenderSystem>(pixels ? std::make_unique<GeometryOnlyBackend>() : nullptr);
        EventSystem::Install(w);
        Ref<GameObject> robot = GameObject::Create("Robot");
        GameObject* mapObject = GameObject::Create("Minimap");
        mapObject->AddComponent<Minimap>()->SetTarget(robot->transform());
        GameObject* cityObject = GameObject::Create("City");
        cityObject->AddComponent<CityGenerator>()->props = false;
        // The fixture's map and player are pointed at the objects made for this world, because
        // View and Marker build around them.
        map = mapObject->GetComponent<Minimap>();
        player = robot;
        MinimapView* view = View(true);
        // View filled in this reference; clearing it makes the widget find a minimap by itself.
        view->map.reset();  // the scene's first minimap
        Marker("Enemy", {30, 0, 0})->color = {1, 0, 0, 1};
        for (int i = 0; i < 3; ++i) w.Step(kStep);
        // Drawing the street picture is the costly part, so a run without pixels must never have
        // built it, even after several frames.
        EXPECT_EQ(view->pictureBuilt(), pixels);
        const OverlayList& overlay = render.lastFrame().overlay;
        if (!pixels) {
            EXPECT_TRUE(overlay.vertices.empty());
            continue;
        }
        // The overlay holds the street window over the picture, then the plain-colour parts.
        ASSERT_GE(overlay.commands.size(), 2u);
        EXPECT_EQ(overlay.commands[0].texture, view->picture().texture);
        int red = 0;
        for (const OverlayVertex& v : overlay.vertices)
            if (v.color == Color{1, 0, 0, 1}) ++red;
        EXPECT_GT(red, 0);
    }
}

// Scene loading needs the registered types and the content folder of the kits fixture, so this
// test does not use the hand-built world above.
class MinimapScene : public KitsTest {};

TEST_F(MinimapScene, MarkersAndTheViewReadTheirFieldsFromSceneData) {
    // The scene refers to objects in two ways: "/Player" is a path from the root and "#map" is the
    // id given to the minimap object. The icon names a texture file that the fixture writes to
    // disk.
    files["scenes/Map.json"] = R"({"objects": [
        {"name": "Player"},
        {"name": "Minimap", "id": "map", "components": [
            {"type": "Minimap", "target": "/Player", "radius": 90, "rotateWithTarget": true}]},
        {"name": "Enemy", "components": [
            {"type": "MinimapMarker", "color": "#FF0000", "shape": "Diamond", "size": 30,
             "isActive": false, "keepOnEdge": true}]},
        {"name": "Pickup", "components": [{"type": "MinimapMarker", "icon": "TestStripes"}]},
        {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
         "children": [{"name": "Map", "components": [{"type": "RectTransform"},
            {"type": "MinimapView", "map": "#map", "round": false, "rimWidth": 4,
             "arrowSize": 50, "pictureSize": 256, "raycastTarget": false,
             "colors": {"street": "#FFFFFF", "ground": "#000000"}}]}]}]})";
    ASSERT_TRUE(Load("Map"));
    auto* map = GameObject::Find("Minimap")->GetComponent<Minimap>();
    // The field holds a transform, so the path to an object must resolve to that object's
    // transform.
    EXPECT_EQ(map->target.get(), GameObject::Find("Player")->transform());
    EXPECT_EQ(map->radius, 90);
    EXPECT_TRUE(map->rotateWithTarget);
    auto* enemy = GameObject::Find("Enemy")->GetComponent<MinimapMarker>();
    EXPECT_EQ(enemy->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(enemy->shape, MarkerShape::Diamond);
    EXPECT_EQ(enemy->size, 30);
    EXPECT_FALSE(enemy->isActive);
    EXPECT_TRUE(enemy->keepOnEdge);
    auto* pickup = GameObject::Find("Pickup")->GetComponent<MinimapMarker>();
    ASSERT_TRUE(pickup->icon);
    // The fixture's stripes are declared with size 16, so this width shows that the named texture
    // itself was loaded.
    EXPECT_EQ(pickup->icon->width(), 16);
    auto* view = GameObject::Find("Canvas")
                     ->transform()
                     ->Find("Map")
                     ->gameObject()
                     ->GetComponent<MinimapView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->resolvedMap(), map);
    EXPECT_FALSE(view->round);
    EXPECT_EQ(view->rimWidth, 4);
    EXPECT_EQ(view->arrowSize, 50);
    EXPECT_EQ(view->pictureSize, 256);
    EXPECT_EQ(view->colors.street, (Color{1, 1, 1, 1}));
    EXPECT_EQ(view->colors.ground, (Color{0, 0, 0, 1}));
    // The scene gives only two of the colours. Reading them must overwrite just those and keep the
    // defaults of the rest.
    EXPECT_EQ(view->colors.block, CityMapColors{}.block);  // left at its default
}

}  // namespace
}  // namespace tf::test
