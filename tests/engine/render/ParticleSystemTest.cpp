/*
 * Checks how a particle system emits, ages, stops, pauses and moves its particles, by running
 * whole frames and reading the particles back. MakeSystem gives each test a stopped, empty system,
 * which the test then configures and either starts with Play or fills directly with Emit. The
 * expected counts rest on 60 frames making one second of game time, so a frame count divided by 60
 * compares directly with a lifetime or duration.
 */
#include "RenderFixture.hpp"

#include "engine/Time.hpp"
#include "engine/render/ParticleSystem.hpp"

using namespace engine;

namespace {

ParticleSystem* MakeSystem(float rate, float lifetime, bool loop = true) {
    GameObject* go = GameObject::Create("Sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    // Emptied before the settings go in, so that the particles a test counts were all spawned
    // under them.
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->emission.rateOverTime = rate;
    ps->main.startLifetime = lifetime;
    ps->main.loop = loop;
    return ps;
}

}  // namespace

TEST_F(RenderTest, EmitSpawnsAtOnceUpToTheCapacityAndBuffersRoundTrip) {
    ParticleSystem* ps = MakeSystem(0, 5);
    ps->main.maxParticles = 8;
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_FALSE(ps->isPlaying()) << "Emit does not start the system";
    ps->Emit(20);
    // 5 + 20 would make 25; the surplus over maxParticles is dropped.
    EXPECT_EQ(ps->particleCount(), 8);

    std::vector<Particle> buf(3);
    EXPECT_EQ(ps->GetParticles(buf), 3) << "the caller's buffer is the capacity";
    buf.resize(8);
    ASSERT_EQ(ps->GetParticles(buf), 8);
    buf[0].remainingLifetime = 0;  // dies on write
    buf[1].position = {1, 2, 3};
    // Only the first four of the eight are written back, and the one with no lifetime left is
    // dropped: 4 - 1 = 3.
    ps->SetParticles(buf, 4);
    EXPECT_EQ(ps->particleCount(), 3);
    std::vector<Particle> back(8);
    ASSERT_EQ(ps->GetParticles(back), 3);
    bool found = false;
    // The whole buffer is searched, so the test does not depend on the order in which particles
    // are kept.
    for (int i = 0; i < 3; ++i) found |= back[i].position == Vector3(1, 2, 3);
    EXPECT_TRUE(found);
}

TEST_F(RenderTest, RateOverTimeEmitsItsRatePerSecondOfGameTime) {
    ParticleSystem* ps = MakeSystem(30, 100);
    ps->Play();
    Frames(60);  // one second
    // The lifetime of 100 s rules out expiry, so the count equals what was emitted; the tolerance
    // allows for one particle at the edge of a frame.
    EXPECT_NEAR(ps->particleCount(), 30, 1);

    ps->emission.rateOverTime = 0;  // read and set while playing
    Frames(60);
    EXPECT_NEAR(ps->particleCount(), 30, 1);

    // Game time halted: nothing is emitted and nothing ages.
    ps->emission.rateOverTime = 30;
    Time::SetTimeScale(0);
    int before = ps->particleCount();
    Frames(60);
    EXPECT_EQ(ps->particleCount(), before);
    // The time scale is global and would otherwise halt the rest of the test.
    Time::SetTimeScale(1);

    ps->emission.enabled = false;
    before = ps->particleCount();
    Frames(30);
    EXPECT_EQ(ps->particleCount(), before);
}

TEST_F(RenderTest, ParticlesExpireAndIsAliveFollowsStopBehaviour) {
    ParticleSystem* ps = MakeSystem(0, 0.5f);
    ps->Emit(10);
    EXPECT_TRUE(ps->IsAlive());
    Frames(28);  // 0.47 s
    EXPECT_EQ(ps->particleCount(), 10);
    // 28 frames are 0.47 s and 32 are 0.53 s, either side of the 0.5 s lifetime.
    Frames(4);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    // Stop emitting: playing ends at once, the live particles finish their lives.
    ps->emission.rateOverTime = 60;
    ps->Play();
    Frames(10);
    ASSERT_GT(ps->particleCount(), 0);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    Frames(40);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    // Stop and clear: nothing left.
    ps->Play();
    Frames(10);
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(RenderTest, PauseHoldsParticlesAndAOneShotSystemEndsAfterItsDuration) {
    ParticleSystem* ps = MakeSystem(20, 0.25f, /*loop=*/false);
    ps->main.duration = 0.5f;
    ps->Play();
    // 0.25 s at 20 a second gives about five particles, with half of the duration still to run.
    Frames(15);
    int held = ps->particleCount();
    ASSERT_GT(held, 0);
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    Frames(60);
    EXPECT_EQ(ps->particleCount(), held);
    ps->Play();  // resumes
    EXPECT_TRUE(ps->isPlaying());
    // What is left is 0.25 s of emission plus a 0.25 s lifetime, about 30 frames; 60 leaves a
    // margin.
    Frames(60);  // the half second of emission is over and the last particles are gone
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(RenderTest, ParticlesFlyBallisticallyAlongTheEmitterForward) {
    ParticleSystem* ps = MakeSystem(0, 10);
    ps->shape.shapeType = ParticleSystemShapeType::Point;
    ps->main.startSpeed = 6;
    ps->main.gravityModifier = 1;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->transform()->SetPosition({0, 10, 0});
    // Forward now points along +x, so the start speed goes entirely into x: 6 units in one second.
    ps->transform()->SetRotation(LookRotation(Vec3::right));
    ps->Emit(1);
    Frames(60);
    Particle p;
    ASSERT_EQ(ps->GetParticles(&p, 1), 1);
    EXPECT_NEAR(p.position.x, 6.f, 0.05f);
    // The exact fall is 4.905. Stepping 60 times a second can miss that by about 0.08, hence the
    // wider tolerance than for x.
    EXPECT_NEAR(p.position.y, 10.f - 0.5f * 9.81f, 0.2f);
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.05f);
    EXPECT_NEAR(p.remainingLifetime, 9.f, 0.02f);
}
