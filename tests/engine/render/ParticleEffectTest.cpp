// Particle effects: emission, ageing, stopping, start-colour modes, and the frame hook.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "RenderFixtures.h"
#include "engine/scene/World.h"
#include "engine/render/ParticleEffect.h"
#include "support/AllocationCounter.h"

using namespace knead;
using namespace knead::rendertest;

namespace {

// An effect that sends particles straight along its forward axis (no spread) from a point.
ParticleEffect* StraightEffect(World& w, float rate) {
    SceneObject* o = w.CreateObject("fx");
    auto* fx = o->AddComponent<ParticleEffect>();  // plays on enable by default
    fx->shapeAngle = 0;
    fx->shapeRadius = 0;
    fx->emissionRate = rate;
    fx->randomSeed = 7;
    return fx;
}

void RunSeconds(World& w, float seconds, float dt = 0.1f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) w.RunFrame(dt);
}

}  // namespace

TEST(ParticleEffect, EmitsAtItsRateWhileFramesRun) {
    World w;
    ParticleEffect* fx = StraightEffect(w, 10);
    fx->startLifetime = 100;
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_EQ(fx->ParticleCount(), 0);
    RunSeconds(w, 1.0f);
    EXPECT_EQ(fx->ParticleCount(), 10);
    RunSeconds(w, 0.5f);
    EXPECT_EQ(fx->ParticleCount(), 15);
    EXPECT_NEAR(fx->Time(), 1.5f, 1e-4f);
}

TEST(ParticleEffect, ParticlesAgeMoveAndDie) {
    World w;
    SceneObject* o = w.CreateObject("fx");
    o->GetTransform().SetPosition({1, 2, 3});
    auto* fx = o->AddComponent<ParticleEffect>();
    fx->Stop(true);
    fx->shapeAngle = 0;
    fx->shapeRadius = 0;
    fx->emissionRate = 0;
    fx->bursts = {{0.0f, 4}};
    fx->looping = false;
    fx->duration = 0.2f;
    fx->startLifetime = 0.5f;
    fx->startSpeed = 2;
    fx->startSize = 0.3f;
    fx->endSize = 0;
    fx->endAlpha = 0;
    fx->gravity = 1;
    fx->Play();

    w.RunFrame(0.1f);  // the burst at time 0
    ASSERT_EQ(fx->ParticleCount(), 4);
    ExpectNear(fx->Particles()[0].position, {1, 2, 3});
    RunSeconds(w, 0.3f);
    ASSERT_EQ(fx->ParticleCount(), 4);
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_FALSE(fx->IsEmitting());  // the 0.2 s cycle is over
    const Particle& p = fx->Particles()[0];
    EXPECT_NEAR(p.age, 0.3f, 1e-4f);
    EXPECT_NEAR(p.velocity.z, 2.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.3f, 1e-3f);
    EXPECT_NEAR(p.position.z, 3 + 2 * 0.3f, 1e-3f);
    EXPECT_LT(p.position.y, 2.0f);
    EXPECT_NEAR(p.size, 0.3f * (1 - 0.3f / 0.5f), 1e-4f);  // shrinking toward endSize 0
    EXPECT_NEAR(p.color.a, 1 - 0.3f / 0.5f, 1e-4f);
    RunSeconds(w, 0.3f);
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_FALSE(fx->IsPlaying());  // a finished one-shot stops by itself
}

TEST(ParticleEffect, StopEndsEmissionAndClearEndsParticles) {
    World w;
    ParticleEffect* fx = StraightEffect(w, 20);
    fx->startLifetime = 1;
    RunSeconds(w, 0.5f);
    EXPECT_EQ(fx->ParticleCount(), 10);
    fx->Stop();
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_TRUE(fx->IsAlive());
    RunSeconds(w, 0.3f);
    EXPECT_EQ(fx->ParticleCount(), 10);  // nothing new; the old ones live on
    RunSeconds(w, 1.0f);
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_FALSE(fx->IsAlive());

    fx->Play();
    RunSeconds(w, 0.5f);
    EXPECT_EQ(fx->ParticleCount(), 10);
    fx->Stop(true);
    EXPECT_EQ(fx->ParticleCount(), 0);

    // Deactivating the object ends the effect; activating it plays again.
    fx->Play();
    RunSeconds(w, 0.2f);
    fx->GetSceneObject().SetActive(false);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_EQ(fx->ParticleCount(), 0);
    RunSeconds(w, 0.2f);
    EXPECT_EQ(fx->ParticleCount(), 0);  // inactive effects do not advance
    fx->GetSceneObject().SetActive(true);
    EXPECT_TRUE(fx->IsPlaying());
}

TEST(ParticleEffect, BurstsFireOncePerCycleAndThePoolCaps) {
    World w;
    ParticleEffect* fx = StraightEffect(w, 0);
    fx->duration = 1;
    fx->startLifetime = 100;
    fx->bursts = {{0.0f, 3}, {0.55f, 1}};
    RunSeconds(w, 2.5f);
    EXPECT_EQ(fx->ParticleCount(), 3 * 3 + 1 * 2);  // cycles starting at 0, 1, 2; then 0.55, 1.55

    // A frame longer than a cycle still fires each cycle's bursts.
    World w2;
    ParticleEffect* big = StraightEffect(w2, 0);
    big->duration = 0.1f;
    big->startLifetime = 100;
    big->bursts = {{0.0f, 1}};
    w2.RunFrame(0.3f);
    EXPECT_EQ(big->ParticleCount(), 3);

    World w3;
    ParticleEffect* capped = StraightEffect(w3, 0);
    capped->maxParticles = 5;
    capped->startLifetime = 100;
    capped->Emit(20);
    EXPECT_EQ(capped->ParticleCount(), 5);
}

TEST(ParticleEffect, StartColourModes) {
    const Color a(1, 0, 0, 1), b(0, 0, 1, 0.5f);
    const Gradient g1{{0.0f, Color(0, 0, 0, 1)}, {1.0f, Color(1, 1, 1, 1)}};
    const Gradient g2{{0.0f, Color(0, 1, 0, 1)}, {1.0f, Color(0, 1, 0, 1)}};
    struct Case {
        const char* name;
        ColorSource source;
    };
    const Case cases[] = {{"constant", ColorSource(a)},
                          {"two colours", ColorSource(a, b)},
                          {"gradient", ColorSource(g1)},
                          {"two gradients", ColorSource(g1, g2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        ParticleEffect* fx = StraightEffect(w, 0);
        fx->duration = 2;
        fx->startLifetime = 100;
        fx->startColor = c.source;
        fx->bursts = {{0.0f, 8}, {1.0f, 8}};  // at cycle times 0 and 0.5
        RunSeconds(w, 1.5f);
        ASSERT_EQ(fx->ParticleCount(), 16);
        // Swap-removal never ran (none died), so the first 8 are the burst at time 0.
        for (int i = 0; i < 16; ++i) {
            const Color col = fx->Particles()[i].startColor;
            const float cycle = i < 8 ? 0.0f : 0.5f;
            switch (c.source.mode) {
                case ColorSourceMode::Constant:
                    ExpectNear(col, a);
                    break;
                case ColorSourceMode::TwoColors:
                    EXPECT_GE(col.r, 0.0f);
                    EXPECT_LE(col.r, 1.0f);
                    EXPECT_NEAR(col.r + col.b, 1.0f, 1e-4f);  // on the line from a to b
                    EXPECT_NEAR(col.a, 1.0f - 0.5f * col.b, 1e-4f);
                    break;
                case ColorSourceMode::Gradient:
                    ExpectNear(col, g1.Evaluate(cycle));
                    break;
                case ColorSourceMode::TwoGradients: {
                    // Between the grey of g1 and the green of g2 at that cycle time.
                    Color lo = g1.Evaluate(cycle);
                    float t = col.g - lo.g > 0 ? (col.g - lo.g) / (1 - lo.g) : 0.0f;
                    ExpectNear(col, Lerp(lo, g2.Evaluate(cycle), t));
                    break;
                }
            }
        }
        if (c.source.mode == ColorSourceMode::TwoColors) {
            EXPECT_NE(fx->Particles()[0].startColor, fx->Particles()[1].startColor);
        }
    }
}

TEST(ParticleEffect, SeededStreamsRepeatAndLeaveTheSharedGeneratorAlone) {
    struct Run {
        std::vector<Vec3> positions, velocities;
        float sharedNext;
    };
    auto run = [](uint64_t sharedSeed) {
        Random::Seed(sharedSeed);
        World w;
        ParticleEffect* fx = StraightEffect(w, 30);
        fx->shapeAngle = 30;
        fx->shapeRadius = 0.5f;
        fx->startSpeed = ParticleRange(1, 3);
        fx->startLifetime = 100;
        RunSeconds(w, 1.0f);
        Run r;
        for (int i = 0; i < fx->ParticleCount(); ++i) {
            r.positions.push_back(fx->Particles()[i].position);
            r.velocities.push_back(fx->Particles()[i].velocity);
        }
        r.sharedNext = Random::Value();
        return r;
    };
    Run first = run(11);
    Run second = run(11);
    ASSERT_EQ(first.positions.size(), 30u);
    EXPECT_EQ(first.positions, second.positions);
    Random::Seed(11);
    EXPECT_EQ(first.sharedNext, Random::Value());  // the effect drew nothing from the shared stream
    // Within the cone: at most 30° off the forward axis, at a speed between 1 and 3.
    for (const Vec3& v : first.velocities) {
        EXPECT_LE(Angle(v, Vec3::Forward()), 30.0f + 1e-3f);
        EXPECT_GE(v.Length(), 1.0f - 1e-4f);
        EXPECT_LE(v.Length(), 3.0f + 1e-4f);
    }
}

TEST(ParticleEffect, SimulatingAllocatesNothingOnceRunning) {
    World w;
    ParticleEffect* fx = StraightEffect(w, 200);
    fx->startLifetime = 0.5f;
    fx->bursts = {{0.0f, 20}};
    fx->duration = 0.3f;
    RunSeconds(w, 1.0f);  // warm up: the pool exists, particles die and are replaced
    const long before = knead::test::AllocationCount();
    for (int i = 0; i < 120; ++i) fx->Simulate(1.0f / 60.0f);
    EXPECT_EQ(knead::test::AllocationCount() - before, 0);
    EXPECT_GT(fx->ParticleCount(), 50);
}
