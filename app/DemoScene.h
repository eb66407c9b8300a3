// The runtime's demo scene, built in code: spinning objects and a spawner whose routine makes
// and destroys objects over time. Used by the headless demo run and as a smoke test.
#pragma once

#include <string>

namespace tf {
class World;
}

namespace tf::app {

struct DemoSummary {
    long frames = 0;
    int spawned = 0;
    int destroyed = 0;
    size_t liveObjects = 0;
    size_t sceneryObjects = 0;  // camera, sun, ground, buildings, effects and UI
    double gameTime = 0;
};

void BuildDemoScene(World& world);
DemoSummary SummarizeDemo(World& world);
std::string FormatSummary(const DemoSummary& s);

}  // namespace tf::app
