// Game time of the current world. deltaTime is the frame's unscaled time, capped at 0.333 s,
// times timeScale; inside FixedUpdate it is fixedDeltaTime.
#pragma once

namespace tf {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float timeScale();
    // Negative values are clamped to 0.
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
    static long frameCount();
    static bool inFixedTimeStep();

    static constexpr float kMaximumDeltaTime = 0.333f;
    // The most physics steps one frame runs: a capped frame at the default fixed step (0.333 s
    // of 0.02 s steps, plus what the last frame left over) takes 17; a frame never takes more,
    // so a hitch costs at most that much simulation.
    static constexpr int kMaximumFixedStepsPerFrame = 17;
};

}  // namespace tf
