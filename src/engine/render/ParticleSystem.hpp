#pragma once
// A particle emitter simulated on the CPU in game time. Particles move ballistically;
// with collision on, each step's path is tested with physics rays and hits are reported
// to the hook "OnParticleCollision" on both objects.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Reflect.hpp"

#include <cstdint>
#include <vector>

namespace engine {

class GameObject;

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemStopAction { None, Disable, Destroy };
enum class ParticleSystemShapeType { Cone, Sphere, Hemisphere, Box, Point };

struct Particle {
    Vector3 position{0, 0, 0};  // in the system's simulation space
    Vector3 velocity{0, 0, 0};
    float remainingLifetime = 0;
    float startLifetime = 0;
    float startSize = 1;
    Color startColor = Color::white();
    float rotation = 0;  // degrees
};

// One hit of one particle in the last simulation step.
struct ParticleCollisionEvent {
    Vector3 intersection{0, 0, 0};  // world space
    Vector3 normal{0, 0, 0};
    Vector3 velocity{0, 0, 0};  // of the particle when it hit
    Ref<GameObject> other;       // the object hit
    Ref<Component> colliderComponent;
};

struct ParticleMainModule {
    SKY_RECORD(ParticleMainModule)
public:
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    float gravityModifier = 0;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    int maxParticles = 1000;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
};

struct ParticleEmissionModule {
    SKY_RECORD(ParticleEmissionModule)
public:
    bool enabled = true;
    float rateOverTime = 10;  // particles per second while playing
};

struct ParticleShapeModule {
    SKY_RECORD(ParticleShapeModule)
public:
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25;   // cone half-angle, degrees
    float radius = 1;   // cone base, sphere and hemisphere radius
    Vector3 scale{1, 1, 1};  // box size
};

struct ParticleCollisionModule {
    SKY_RECORD(ParticleCollisionModule)
public:
    bool enabled = false;
    uint32_t collidesWith = 0xFFFFFFFFu;  // layer mask
    float bounce = 0;        // share of the normal speed kept on a bounce
    float dampen = 0;        // share of the speed lost on a bounce
    float lifetimeLoss = 1;  // share of the start lifetime lost per hit; 1 kills at once
    bool sendCollisionMessages = true;
    int maxCollisionEvents = 256;  // kept per step
};

class ParticleSystem final : public Component {
    SKY_COMPONENT(ParticleSystem, Component)
public:
    ParticleSystem();

    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleCollisionModule collision;
    uint32_t randomSeed = 1;

    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause();
    void Clear();
    // Spawns n particles now, playing or not (up to maxParticles).
    void Emit(int count);
    // Spawns one particle with the given state (velocity and lifetime as given).
    void Emit(const Particle& particle);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Emitting, paused or holding live particles.
    bool IsAlive() const { return isEmitting() || paused_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds since Play within the current cycle.
    float time() const { return time_; }

    // Copies up to `capacity` live particles into `out`; returns how many.
    int GetParticles(Particle* out, int capacity) const;
    // Fills `out` up to its size.
    int GetParticles(std::vector<Particle>& out) const {
        return GetParticles(out.data(), static_cast<int>(out.size()));
    }
    // Replaces the live particles with the first `count` of `in` (up to maxParticles);
    // those with no remaining lifetime die.
    void SetParticles(const Particle* in, int count);
    void SetParticles(const std::vector<Particle>& in, int count = -1) {
        SetParticles(in.data(), count < 0 ? static_cast<int>(in.size()) : std::min<int>(count, int(in.size())));
    }

    // Events of the last simulation step with one object; returns how many were written.
    int GetCollisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& out) const;
    int collisionEventCount() const { return static_cast<int>(events_.size()); }

    // One simulation step of `dt` seconds (the module calls it every frame).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    void SpawnOne();
    float Random01();
    Vector3 ToWorld(const Vector3& p) const;
    Vector3 DirToWorld(const Vector3& d) const;
    Vector3 ToSimulation(const Vector3& worldPoint) const;
    Vector3 DirToSimulation(const Vector3& d) const;
    void DeliverCollisions();
    void Finish();

    std::vector<Particle> particles_;
    std::vector<ParticleCollisionEvent> events_;
    std::vector<GameObject*> hitObjects_;  // scratch, reused
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    uint32_t rng_ = 0;
};

}  // namespace engine
