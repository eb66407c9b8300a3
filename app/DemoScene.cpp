#include "app/DemoScene.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace tf::app {
namespace {

class Spinner : public Behaviour {
    TF_COMPONENT(Spinner)
public:
    float degreesPerSecond = 90;
    void Update() override { transform()->Rotate(Vector3(0, degreesPerSecond * Time::deltaTime(), 0)); }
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
        for (;;) {
            co_await WaitForSeconds{interval};
            GameObject* g = GameObject::Create("Spawned");
            g->transform()->SetPosition(Vector3(Random::Range(-10.f, 10.f), 0, Random::Range(-10.f, 10.f)));
            g->AddComponent<Spinner>()->degreesPerSecond = Random::Range(30.f, 180.f);
            g->AddComponent<Lifetime>();
            Destroy(g, lifetime);
            ++spawned;
        }
    }
};

}  // namespace

void BuildDemoScene(World& world) {
    Spawner::spawned = 0;
    Lifetime::destroyed = 0;
    for (int i = 0; i < 8; ++i) {
        GameObject* g = GameObject::Create("Pillar " + std::to_string(i));
        g->transform()->SetPosition(Vector3(float(i) * 3.0f, 0, 0));
        g->AddComponent<Spinner>();
    }
    GameObject::Create("Spawner")->AddComponent<Spawner>();
    Log::Info("demo scene ready");
}

DemoSummary SummarizeDemo(World& world) {
    DemoSummary s;
    s.frames = world.frameCount();
    s.spawned = Spawner::spawned;
    s.destroyed = Lifetime::destroyed;
    s.liveObjects = world.objects().size();
    s.gameTime = world.time();
    return s;
}

std::string FormatSummary(const DemoSummary& s) {
    std::ostringstream o;
    o << "demo: frames=" << s.frames << " game_time=" << s.gameTime << "s spawned=" << s.spawned
      << " destroyed=" << s.destroyed << " live_objects=" << s.liveObjects;
    return o.str();
}

}  // namespace tf::app
