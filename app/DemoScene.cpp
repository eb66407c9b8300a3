/*
 * Builds the demo world in code and counts what happens in it. BuildDemoScene sets the counters to
 * zero, has BuildLook make the fixed scenery, then adds eight turning pillars and a Spawner whose
 * coroutine keeps making short-lived spheres. Spawner and Lifetime count births and deaths in
 * static members, which SummarizeDemo reads together with the world's own figures and
 * FormatSummary turns into one line. The counters belong to the process, not to a World, so two
 * demos at once would be counted together.
 */
#include "app/DemoScene.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tf::app {
namespace {

class Spinner : public Behaviour {
    TF_COMPONENT(Spinner)
public:
    float degreesPerSecond = 90;
    void Update() override {
        // Scaled by the frame's time, so the speed does not hang on the frame rate: 90 degrees a
        // second at 1/60 s is 1.5 degrees a frame.
        transform()->Rotate(Vector3(0, degreesPerSecond * Time::deltaTime(), 0));
    }
};

class Lifetime : public Behaviour {
    TF_COMPONENT(Lifetime)
public:
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

class Spawner : public Behaviour {
    TF_COMPONENT(Spawner)
public:
    static inline int spawned = 0;
    float interval = 0.25f;
    float lifetime = 1.5f;

    void Start() override { StartCoroutine(SpawnLoop()); }

private:
    Routine SpawnLoop() {
        // Made once, before the loop, and shared by the spheres, so a spawn needs no new mesh or
        // material.
        const MeshPtr ball = Primitives::Sphere(0.5f, 12, 8);
        const MaterialPtr ballMaterial = Material::Create({0.95f, 0.75f, 0.2f, 1});
        for (;;) {
            // The wait comes first, so nothing appears until one interval has passed.
            co_await WaitForSeconds{interval};
            GameObject* g = GameObject::Create("Spawned");
            g->transform()->SetPosition(
                Vector3(Random::Range(-10.f, 10.f), 0.5f, Random::Range(-10.f, 10.f)));
            g->AddComponent<Spinner>()->degreesPerSecond = Random::Range(30.f, 180.f);
            g->AddComponent<Lifetime>();
            g->AddComponent<MeshFilter>()->mesh = ball;
            g->AddComponent<MeshRenderer>()->SetSharedMaterial(ballMaterial);
            // Only schedules the end, so the loop goes on at once. With a sphere made every 0.25 s
            // and living 1.5 s, about 6 exist at a time.
            Destroy(g, lifetime);
            ++spawned;
        }
    }
};

GameObject* MeshObject(const std::string& name, const MeshPtr& mesh, const MaterialPtr& mat,
                       const Vector3& position) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(position);
    g->AddComponent<MeshFilter>()->mesh = mesh;
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    return g;
}

// The look of the demo: ground, a few city blocks, a camera, the sun and a small UI.
size_t g_sceneryObjects = 0;

void BuildLook() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition(Vector3(10.5f, 13, -20));
    cam->transform()->LookAt(Vector3(10.5f, 4, 12));
    cam->AddComponent<Camera>()->farClipPlane = 400;

    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles(Vector3(50, -35, 0));
    sun->AddComponent<Light>();

    auto ground = Material::Create({0.80f, 0.74f, 0.60f, 1});
    ground->textures.push_back(
        ProceduralTexture::FromText("noise size=128 a=#d8ccae b=#bfb291 scale=16 seed=3", nullptr));
    ground->tiling = {12, 12};
    MeshObject("Ground", Primitives::Plane(160, 160), ground, Vector3(0, 0, 0));

    const MeshPtr box = Primitives::Box();
    const MaterialPtr city[] = {Material::Create({0.62f, 0.58f, 0.54f, 1}),
                                Material::Create({0.45f, 0.62f, 0.60f, 1}),
                                Material::Create({0.72f, 0.66f, 0.56f, 1})};
    for (int x = -3; x <= 4; ++x)
        for (int z = 1; z <= 4; ++z) {
            // z starts at 1, so only the places at x = 0, 1 and 2 in the first row are left out,
            // and 29 of the 32 buildings remain.
            if (x >= 0 && x <= 2 && z <= 1) continue;  // keep the plaza open
            float h = 4 + float((x * 7 + z * 13) % 9) * 2.5f;
            // The + 8 keeps the material index from going negative: the lowest sum, at x = -3 and
            // z = 1, is 6, and 6 % 3 = 0.
            GameObject* b = MeshObject("Building", box, city[size_t((x + z + 8) % 3)],
                                       Vector3(float(x) * 9, h / 2, float(z) * 11));
            b->transform()->SetLocalScale(Vector3(6, h, 7));
        }

    GameObject* fx = GameObject::Create("Sparks");
    fx->transform()->SetPosition(Vector3(10.5f, 0.5f, 2));
    fx->transform()->SetEulerAngles(Vector3(-90, 0, 0));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->startColor = {1.0f, 0.7f, 0.2f, 1};
    ps->endColor = {1.0f, 0.2f, 0.0f, 0};
    ps->emissionRate = 40;
    ps->startSpeed = 4;
    ps->gravityModifier = 0.4f;

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* title = GameObject::Create("Title");
    title->transform()->SetParent(canvas->transform(), false);
    auto* trt = title->AddComponent<RectTransform>();
    trt->anchorMin = trt->anchorMax = {0.5f, 1};
    trt->pivot = {0.5f, 1};
    trt->sizeDelta = {1200, 140};
    trt->anchoredPosition = {0, -40};
    auto* tt = title->AddComponent<Text>();
    tt->text = "TRIFORM";
    tt->fontSize = 110;
    tt->outline = true;
    tt->outlineDistance = 4;
    GameObject* play = GameObject::Create("Play");
    play->transform()->SetParent(canvas->transform(), false);
    auto* prt = play->AddComponent<RectTransform>();
    prt->anchorMin = prt->anchorMax = {0.5f, 0};
    prt->pivot = {0.5f, 0};
    prt->sizeDelta = {420, 120};
    prt->anchoredPosition = {0, 80};
    play->AddComponent<Image>()->color = {0.95f, 0.55f, 0.15f, 1};
    play->AddComponent<Button>()->onClick.AddListener([] { Log::Info("demo: Play clicked"); });
    GameObject* label = GameObject::Create("Label");
    label->transform()->SetParent(play->transform(), false);
    label->AddComponent<RectTransform>()->StretchToParent();
    auto* lt = label->AddComponent<Text>();
    lt->text = "Play";
    lt->fontSize = 64;
}

}  // namespace

void BuildDemoScene(World& world) {
    // Statics keep their values from an earlier demo in the same process, so they are cleared
    // before the new Spawner exists.
    Spawner::spawned = 0;
    Lifetime::destroyed = 0;
    const size_t before = world.objects().size();
    BuildLook();
    // Taken before the pillars and the spawner are made, so it covers BuildLook alone, and as a
    // difference, so objects already in the world do not count. BuildLook makes 37: 29 buildings
    // and 8 others.
    g_sceneryObjects = world.objects().size() - before;
    const MeshPtr pillar = Primitives::RoundedBox(Vector3(1.2f, 2.4f, 1.2f), 0.2f, 2);
    for (int i = 0; i < 8; ++i) {
        GameObject* g = GameObject::Create("Pillar " + std::to_string(i));
        // x runs from 0 to 21, so the row is centred on 10.5, the x of the camera and the sparks.
        g->transform()->SetPosition(Vector3(float(i) * 3.0f, 1.2f, 0));
        g->AddComponent<Spinner>();
        g->AddComponent<MeshFilter>()->mesh = pillar;
        // Each pillar gets its own material: from i = 0 to 7 red climbs from 0.25 to 0.88 while
        // blue falls from 0.85 to 0.36.
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(
            Material::Create({0.25f + 0.09f * float(i), 0.45f, 0.85f - 0.07f * float(i), 1}));
    }
    GameObject::Create("Spawner")->AddComponent<Spawner>();
    Log::Info("demo scene ready");
}

// Has to be called while the world still exists, since frames, time and the object count are read
// from it. liveObjects takes in the scenery, the pillars and the spawner besides the spheres.
DemoSummary SummarizeDemo(World& world) {
    DemoSummary s;
    s.frames = world.frameCount();
    s.spawned = Spawner::spawned;
    s.destroyed = Lifetime::destroyed;
    s.liveObjects = world.objects().size();
    s.sceneryObjects = g_sceneryObjects;
    s.gameTime = world.time();
    return s;
}

// sceneryObjects is left out of the line; a caller that wants it reads the struct.
std::string FormatSummary(const DemoSummary& s) {
    std::ostringstream o;
    o << "demo: frames=" << s.frames << " game_time=" << s.gameTime << "s spawned=" << s.spawned
      << " destroyed=" << s.destroyed << " live_objects=" << s.liveObjects;
    return o.str();
}

}  // namespace tf::app
