/*
 * Checks particle emission, ageing and stopping without drawing anything. Each test makes a World
 * before its particle system; time then passes either through world steps of 0.02 s, or by a
 * direct call to Simulate. Expected counts follow from the rates, bursts and lifetimes set in the
 * test.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace tf {
namespace {

ParticleSystem* MakeSystem() {
    GameObject* g = GameObject::Create("Fx");
    ParticleSystem* ps = g->AddComponent<ParticleSystem>();
    // A fixed seed makes every run draw the same random numbers.
    ps->seed = 7;
    return ps;
}

TEST(ParticleSystem, OneShotBurstPlaysThenStopsHeadless) {
    World world;
    ParticleSystem* ps = MakeSystem();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->emissionRate = 0;
    ps->startLifetime = 1;
    // Each burst is a time and a count: 30 at the start and 10 at 0.3 s. With the rate at 0, no
    // other particles appear.
    ps->bursts = {{0, 30}, {0.3f, 10}};
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_EQ(ps->particleCount(), 30);
    for (int i = 0; i < 25; ++i) world.Step(0.02f);  // past the 0.5 s cycle
    // 27 steps make 0.54 s: both bursts are out, and the first lives until about 1 s, so 30 + 10
    // are alive.
    EXPECT_EQ(ps->particleCount(), 40);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    // Every particle dies within its lifetime after the cycle; then it is no longer playing.
    for (int i = 0; i < 60; ++i) world.Step(0.02f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticleSystem, EmissionRateAndStop) {
    World world;
    ParticleSystem* ps = MakeSystem();
    ps->emissionRate = 50;
    ps->startLifetime = 10;
    ps->duration = 1;
    ps->loop = true;
    for (int i = 0; i < 50; ++i) world.Step(0.02f);  // one second
    // 50 a second for one second, with a lifetime too long for any to die; the margin of 2 allows
    // for rounding at the steps.
    EXPECT_NEAR(ps->particleCount(), 50, 2);
    EXPECT_TRUE(ps->isPlaying());  // playOnAwake
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    const int left = ps->particleCount();
    world.Step(0.02f);
    EXPECT_EQ(ps->particleCount(), left);  // live particles finish, none added
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystem, ColourAndSizeFollowLifeAndSpeedMoves) {
    World world;
    ParticleSystem* ps = MakeSystem();
    ps->playOnAwake = false;
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {0, 0, 1, 0};
    ps->startSize = 1;
    ps->endSizeMultiplier = 3;
    ps->startLifetime = 1;
    ps->startSpeed = 2;
    ps->coneAngle = 0;
    ps->Emit(1);
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    // At half its lifetime the particle is halfway in colour, and its size has gone halfway from 1
    // to 3 times 1, which is 2.
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(p.size, 2, 1e-4f);
    EXPECT_NEAR(p.position.z, 1, 1e-4f);  // forward at 2 m/s for 0.5 s
    // A live particle does not make the system playing, as Play was never called.
    EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticleSystem, MaxParticlesCapsEmission) {
    World world;
    ParticleSystem* ps = MakeSystem();
    ps->playOnAwake = false;
    ps->maxParticles = 5;
    ps->Emit(20);
    EXPECT_EQ(ps->particleCount(), 5);
}

}  // namespace
}  // namespace tf
