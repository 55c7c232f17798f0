/*
 * Emits, moves and retires particles and reports what they hit. Spawning, by rate in Simulate or
 * by hand through Emit, fills particles_ up to maxParticles. Simulate first spawns, then ages,
 * moves and ray-tests the particles, gathers hits in events_, sends them, and runs the stop action
 * once a finished run has no particles left. The flags playing_, emitting_ and paused_ steer this:
 * playing_ without emitting_ means emission has ended but the run has not. Positions and
 * velocities are stored in simulation space and converted to world space for ray tests.
 */
#include "engine/render/ParticleSystem.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/render/ParticlePhysics.hpp"
#include "engine/render/RenderModule.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

SKY_DEFINE_RECORD(ParticleMainModule) {
    r.Field("duration", &ParticleMainModule::duration);
    r.Field("loop", &ParticleMainModule::loop);
    r.Field("playOnAwake", &ParticleMainModule::playOnAwake);
    r.Field("startLifetime", &ParticleMainModule::startLifetime);
    r.Field("startSpeed", &ParticleMainModule::startSpeed);
    r.Field("startSize", &ParticleMainModule::startSize);
    r.Field("startColor", &ParticleMainModule::startColor);
    r.Field("gravityModifier", &ParticleMainModule::gravityModifier);
    r.Field("simulationSpeed", &ParticleMainModule::simulationSpeed);
    r.Field("useUnscaledTime", &ParticleMainModule::useUnscaledTime);
    r.Field("simulationSpace", &ParticleMainModule::simulationSpace);
    r.Field("maxParticles", &ParticleMainModule::maxParticles);
    r.Field("stopAction", &ParticleMainModule::stopAction);
}

SKY_DEFINE_RECORD(ParticleEmissionModule) {
    r.Field("enabled", &ParticleEmissionModule::enabled);
    r.Field("rateOverTime", &ParticleEmissionModule::rateOverTime);
}

SKY_DEFINE_RECORD(ParticleShapeModule) {
    r.Field("enabled", &ParticleShapeModule::enabled);
    r.Field("shapeType", &ParticleShapeModule::shapeType);
    r.Field("angle", &ParticleShapeModule::angle);
    r.Field("radius", &ParticleShapeModule::radius);
    r.Field("scale", &ParticleShapeModule::scale);
}

SKY_DEFINE_RECORD(ParticleCollisionModule) {
    r.Field("enabled", &ParticleCollisionModule::enabled);
    r.Field("collidesWith", &ParticleCollisionModule::collidesWith);
    r.Field("bounce", &ParticleCollisionModule::bounce);
    r.Field("dampen", &ParticleCollisionModule::dampen);
    r.Field("lifetimeLoss", &ParticleCollisionModule::lifetimeLoss);
    r.Field("sendCollisionMessages", &ParticleCollisionModule::sendCollisionMessages);
    r.Field("maxCollisionEvents", &ParticleCollisionModule::maxCollisionEvents);
}

SKY_DEFINE_COMPONENT(ParticleSystem) {
    RegisterEnum<ParticleSystemSimulationSpace>(
        {{"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World}});
    RegisterEnum<ParticleSystemStopBehavior>({{"StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear},
                                              {"StopEmitting", ParticleSystemStopBehavior::StopEmitting}});
    RegisterEnum<ParticleSystemStopAction>({{"None", ParticleSystemStopAction::None},
                                            {"Disable", ParticleSystemStopAction::Disable},
                                            {"Destroy", ParticleSystemStopAction::Destroy}});
    RegisterEnum<ParticleSystemShapeType>({{"Cone", ParticleSystemShapeType::Cone},
                                           {"Sphere", ParticleSystemShapeType::Sphere},
                                           {"Hemisphere", ParticleSystemShapeType::Hemisphere},
                                           {"Box", ParticleSystemShapeType::Box},
                                           {"Point", ParticleSystemShapeType::Point}});
    r.Field("main", &ParticleSystem::main);
    r.Field("emission", &ParticleSystem::emission);
    r.Field("shape", &ParticleSystem::shape);
    r.Field("collision", &ParticleSystem::collision);
    r.Field("randomSeed", &ParticleSystem::randomSeed);
    r.Method("Play", &ParticleSystem::Play);
    // A call by name takes the default StopEmitting, which lets live particles finish.
    r.MethodFn("Stop", [](ParticleSystem& self, const Value&) { self.Stop(); });
    r.Method("Pause", &ParticleSystem::Pause);
    r.Method("Clear", &ParticleSystem::Clear);
    // Emit is overloaded; by name only the count form is reachable, and a value that yields no
    // integer is ignored.
    r.MethodFn("Emit", [](ParticleSystem& self, const Value& v) {
        if (auto n = ValueToInt(v)) self.Emit(*n);
    });
}

ParticleSystem::ParticleSystem() { RenderModule::Ensure(); }

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    // A hidden effect leaves nothing behind; enabling it again starts over.
    playing_ = paused_ = emitting_ = false;
    particles_.clear();
    events_.clear();
}

// Resumes a paused system with its time, debt and emission state kept; otherwise starts a new
// cycle. While emitting it changes nothing. If emission has ended but particles remain, the new
// cycle starts with them still alive.
void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        playing_ = true;
        return;
    }
    if (playing_ && emitting_) return;
    // Seeded only while rng_ is zero, so a restart continues the random sequence instead of
    // repeating it. A seed of 0 becomes 1, because xorshift never leaves zero.
    if (rng_ == 0) rng_ = randomSeed ? randomSeed : 1u;
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
    particles_.reserve(static_cast<size_t>(std::max(0, main.maxParticles)));
}

// Without the clear, live particles go on moving and ageing, since only paused_ freezes them in
// Simulate. With playing_ off, Finish is not reached and stopAction does not run.
void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    playing_ = paused_ = emitting_ = false;
    time_ = 0;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
}

// A system that no longer plays can still be paused while particles remain, which freezes them in
// place.
void ParticleSystem::Pause() {
    if (!playing_ && particles_.empty()) return;
    paused_ = true;
    playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    events_.clear();
}

float ParticleSystem::Random01() {
    // xorshift32: cheap and the same run to run for one seed.
    if (rng_ == 0) rng_ = randomSeed ? randomSeed : 1u;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // A float holds 24 bits exactly, so the result stays below 1: the largest is 16777215 /
    // 16777216.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// The four conversions use position and rotation but not scale, and directions skip the position
// too. For an unrotated emitter at (10, 0, 0), local (1, 0, 0) is world (11, 0, 0).
Vector3 ParticleSystem::ToWorld(const Vector3& p) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return p;
    Transform* t = transform();
    return t->position() + t->rotation() * p;
}
Vector3 ParticleSystem::DirToWorld(const Vector3& d) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return d;
    return transform()->rotation() * d;
}
Vector3 ParticleSystem::ToSimulation(const Vector3& w) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return w;
    Transform* t = transform();
    return glm::inverse(t->rotation()) * (w - t->position());
}
Vector3 ParticleSystem::DirToSimulation(const Vector3& d) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return d;
    return glm::inverse(transform()->rotation()) * d;
}

void ParticleSystem::SpawnOne() {
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    Vector3 localPos(0), localDir(0, 0, 1);
    if (shape.enabled) {
        float u = Random01(), v = Random01();
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Cone: {
                // Start on the base disc, leave through the matching point of the cone's rim.
                float a = 2.f * Mathf::PI * u, rr = std::sqrt(v);
                // The square root spreads points evenly over the disc; plain v would crowd them at
                // the centre.
                Vector2 disc(std::cos(a) * rr, std::sin(a) * rr);
                // The clamp keeps tan finite, short of 90 degrees. At 45 degrees spread is 1, so a
                // rim point leaves along (1, 0, 1) normalised and the centre straight along z.
                float spread = std::tan(Mathf::Clamp(shape.angle, 0.f, 89.f) * Mathf::Deg2Rad);
                localPos = Vector3(disc * shape.radius, 0);
                localDir = SafeNormalize(Vector3(disc * spread, 1.f));
                break;
            }
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                float z = 2.f * u - 1.f, a = 2.f * Mathf::PI * v, s = std::sqrt(std::max(0.f, 1.f - z * z));
                localDir = Vector3(s * std::cos(a), s * std::sin(a), z);
                if (shape.shapeType == ParticleSystemShapeType::Hemisphere) localDir.z = std::fabs(localDir.z);
                // The cube root fills the volume evenly: a draw of 0.125 gives half the radius,
                // and a ball of half the radius holds one eighth of the volume.
                localPos = localDir * (shape.radius * std::cbrt(Random01()));
                break;
            }
            case ParticleSystemShapeType::Box:
                localPos = Vector3(u - 0.5f, v - 0.5f, Random01() - 0.5f) * shape.scale;
                break;
            case ParticleSystemShapeType::Point:
                break;
        }
    }
    Particle p;
    Transform* t = transform();
    // Placed by the transform as it is now. In world space the particle then stays behind when the
    // emitter moves; in local space the conversions cancel out and it follows the emitter.
    Vector3 worldPos = t->position() + t->rotation() * localPos;
    Vector3 worldDir = t->rotation() * localDir;
    p.position = ToSimulation(worldPos);
    p.velocity = DirToSimulation(worldDir) * main.startSpeed;
    p.startLifetime = p.remainingLifetime = std::max(0.f, main.startLifetime);
    p.startSize = main.startSize;
    p.startColor = main.startColor;
    if (p.remainingLifetime > 0) particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    if (particles_.capacity() < static_cast<size_t>(std::max(0, main.maxParticles)))
        particles_.reserve(static_cast<size_t>(std::max(0, main.maxParticles)));
    for (int i = 0; i < count; ++i) SpawnOne();
}

// Stored as given, so position and velocity must already be in simulation space.
void ParticleSystem::Emit(const Particle& particle) {
    if (static_cast<int>(particles_.size()) >= main.maxParticles || particle.remainingLifetime <= 0) return;
    particles_.push_back(particle);
}

int ParticleSystem::GetParticles(Particle* out, int capacity) const {
    int n = std::min<int>(std::max(0, capacity), particleCount());
    std::copy_n(particles_.begin(), n, out);
    return n;
}

void ParticleSystem::SetParticles(const Particle* in, int count) {
    particles_.clear();
    count = std::min(std::max(0, count), main.maxParticles);
    for (int i = 0; i < count; ++i)
        if (in[i].remainingLifetime > 0) particles_.push_back(in[i]);
}

int ParticleSystem::GetCollisionEvents(const GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    for (const auto& e : events_)
        if (e.other.get() == other) out.push_back(e);
    return static_cast<int>(out.size());
}

void ParticleSystem::Simulate(float dt) {
    // Cleared even when paused or when dt is zero, so hits of an earlier step are not read again.
    events_.clear();
    if (paused_ || !(dt > 0)) return;
    dt *= std::max(0.f, main.simulationSpeed);

    // Emission first, so a particle born this step also moves this step.
    if (playing_ && emitting_) {
        float step = dt;
        // A one-shot run emits only for the part of the step inside its duration: at 4.9 of 5
        // seconds, a step of 0.25 counts as 0.1.
        if (!main.loop && time_ + step >= main.duration) step = std::max(0.f, main.duration - time_);
        if (emission.enabled && emission.rateOverTime > 0) {
            // The fraction carries over. At 10 per second and steps of 0.016 the debt grows by
            // 0.16; the seventh step reaches 1.12, one particle is born and 0.12 stays. Births
            // refused by the cap are still paid off, so they do not burst out later.
            emitDebt_ += emission.rateOverTime * step;
            int n = static_cast<int>(std::floor(emitDebt_));
            emitDebt_ -= static_cast<float>(n);
            for (int i = 0; i < n; ++i) SpawnOne();
        }
        time_ += dt;
        // A loop keeps the overshoot, so 5.1 of 5 seconds becomes 0.1. A duration of zero ends
        // emission instead, as fmod by zero gives NaN.
        if (time_ >= main.duration) {
            if (main.loop && main.duration > 0)
                time_ = std::fmod(time_, main.duration);
            else
                emitting_ = false;
        }
    }

    // Velocities are stored in simulation space, so gravity is turned into it once per step.
    Vector3 gravity = main.gravityModifier != 0 ? DirToSimulation(ParticlePhysics::Gravity()) * main.gravityModifier
                                                : Vector3(0);
    bool collide = collision.enabled;
    // A dead particle is overwritten by the last one, which is quick but changes the order. The
    // index must not advance then, because the particle moved in has not been stepped yet.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        Vector3 next = p.position + p.velocity * dt;
        bool dead = false;
        if (collide) {
            Vector3 from = ToWorld(p.position), to = ToWorld(next);
            Vector3 path = to - from;
            float len = Magnitude(path);
            ParticlePhysics::RayHit hit;
            // The length test avoids dividing by zero for a particle that hardly moved.
            if (len > 1e-6f && ParticlePhysics::Raycast(from, path / len, len, collision.collidesWith, hit)) {
                Vector3 worldVel = DirToWorld(p.velocity);
                // Past the cap a hit goes unreported but still bounces and ages the particle.
                if (static_cast<int>(events_.size()) < collision.maxCollisionEvents) {
                    ParticleCollisionEvent e;
                    e.intersection = hit.point;
                    e.normal = hit.normal;
                    e.velocity = worldVel;
                    e.other = hit.object;
                    e.colliderComponent = hit.collider;
                    events_.push_back(e);
                }
                p.remainingLifetime -= p.startLifetime * collision.lifetimeLoss;
                // The second test matters for particles given with more remaining than start
                // lifetime: a loss of 1 still kills them.
                if (p.remainingLifetime <= 0 || collision.lifetimeLoss >= 1.f) {
                    dead = true;
                } else {
                    // Splits the velocity into parts along the normal and along the surface. With
                    // velocity (3, -4, 0), normal (0, 1, 0), bounce 0.5 and dampen 0.5, the parts
                    // are (0, -4, 0) and (3, 0, 0), and the result is (3, 2, 0) * 0.5 = (1.5, 1,
                    // 0).
                    Vector3 vn = glm::dot(worldVel, hit.normal) * hit.normal;
                    Vector3 vt = worldVel - vn;
                    Vector3 bounced = (vt - vn * collision.bounce) * (1.f - Mathf::Clamp01(collision.dampen));
                    p.velocity = DirToSimulation(bounced);
                    // Set just off the surface so the next ray does not start on it; the rest of
                    // this step's path is dropped.
                    next = ToSimulation(hit.point + hit.normal * 1e-3f);
                }
            }
        }
        if (dead) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.position = next;
        ++i;
    }

    // Sent after the loop, so a hook that emits or clears cannot change particles_ while it is
    // being walked.
    if (!events_.empty() && collision.sendCollisionMessages) DeliverCollisions();
    if (playing_ && !emitting_ && particles_.empty()) Finish();
}

void ParticleSystem::DeliverCollisions() {
    // One call per object hit this step on each side, as game code counts events through GetCollisionEvents.
    hitObjects_.clear();
    for (const auto& e : events_) {
        GameObject* o = e.other.get();
        if (o && std::find(hitObjects_.begin(), hitObjects_.end(), o) == hitObjects_.end()) hitObjects_.push_back(o);
    }
    Ref<ParticleSystem> self(this);
    for (GameObject* o : hitObjects_) {
        if (!self.IsAlive()) return;
        Ref<GameObject> other(o);
        // The emitter's object hears first and is passed the object hit; the call further down
        // does the reverse.
        gameObject()->SendMessage("OnParticleCollision", Value(static_cast<Object*>(o)),
                                  SendMessageOptions::DontRequireReceiver);
        if (other.IsAlive() && self.IsAlive())
            o->SendMessage("OnParticleCollision", Value(static_cast<Object*>(gameObject())),
                           SendMessageOptions::DontRequireReceiver);
    }
}

// Runs when emission ran out by itself and the last particle is gone.
void ParticleSystem::Finish() {
    playing_ = false;
    time_ = 0;
    switch (main.stopAction) {
        case ParticleSystemStopAction::None:
            break;
        case ParticleSystemStopAction::Disable:
            gameObject()->SetActive(false);
            break;
        case ParticleSystemStopAction::Destroy:
            Destroy(gameObject());
            break;
    }
}

}  // namespace engine
