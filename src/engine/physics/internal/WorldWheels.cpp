/*
 * Simulates wheels as downward rays instead of rolling bodies. For each wheel, Suspension casts
 * the ray, pushes the car up with a spring impulse and, when there is ground, fills a Contact with
 * directions, force limits and effective masses. Grip then takes those contacts together and turns
 * the limits into tyre impulses, so it has to run after Suspension with the same time step. The
 * wheel's spin, omega_, is carried between the two: Suspension applies motor and brake torque, and
 * Grip takes out what the road gives back.
 */
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/physics/internal/WorldInternal.hpp"
#include "engine/physics/internal/WorldQueryTrees.hpp"

#include <algorithm>
#include <cmath>

namespace engine::physics_internal {

// ---------------------------------------------------------------- wheels

void World::AddWheel(WheelCollider* w) {
    // Runs first because impl_ is dereferenced on the next line without a null check.
    dynamics();
    if (std::find(impl_->wheels.begin(), impl_->wheels.end(), w) == impl_->wheels.end()) impl_->wheels.push_back(w);
}
void World::RemoveWheel(WheelCollider* w) {
    if (!impl_) return;
    std::erase(impl_->wheels, w);
    if (impl_->broadphase) impl_->broadphase->ForgetNear(w);
}

namespace {

// Mass the body presents to an impulse along dir at offset rel: the inverse of its linear plus
// rotational response. A 1000 kg body pushed through its centre gives 1000, and an off-centre push
// gives less because the body also turns. A body with zero inverse mass and inertia yields 0, not
// infinity.
float EffectiveMass(const btRigidBody* body, const btVector3& rel, const btVector3& dir) {
    btVector3 rxn = rel.cross(dir);
    float inv = body->getInvMass() + rxn.dot(body->getInvInertiaTensorWorld() * rxn);
    return inv > 1e-12f ? 1.f / inv : 0.f;
}

}  // namespace

// Returns false when airborne, leaving out untouched, so the contact may be used only after true.
bool WheelStepper::Suspension(World& world, WheelCollider* w, BodyState* b, int wheelsOnBody, float dt,
                              Contact& out) {
    btRigidBody* body = b->body.get();
    Transform* t = w->transform();
    float scale = std::abs(t->lossyScale().y);
    float radius = std::max(w->radius * scale, 1e-3f);
    float travel = std::max(w->suspensionDistance * scale, 0.f);
    Vector3 up = t->up();
    Vector3 anchor = t->TransformPoint(w->center);
    Quaternion steer = AngleAxis(w->steerAngle, up);
    Vector3 fwd = steer * t->forward();
    // Solid disc, half m r squared: 20 kg at 0.35 m gives 1.225. The floor keeps the divisions by
    // inertia finite for a massless wheel.
    float inertia = std::max(0.5f * w->mass * radius * radius, 1e-4f);
    float gravity = glm::length(world.gravity());
    w->sprungMass_ = (b->kinematic ? 0.f : b->rb->mass) / std::max(wheelsOnBody, 1);

    QueryFilter f;
    f.solidOnlyForLayer = true;
    f.layer = w->gameObject()->layer;
    f.hitTriggers = false;
    f.ignoreBody = b;
    QueryHit hit;
    bool grounded = world.RayClosestNear(w, ToBt(anchor), ToBt(anchor - up * (travel + radius)), f, hit);
    // A hard landing can press the wheel's top under the ground (the body's box resting on it): the
    // ray then starts inside the ground and finds nothing, and the car sits on its belly for good.
    // Look down from a wheel's height above: ground found there lies over the wheel, fully compressed.
    float sunk = 0;
    if (!grounded && world.RayClosest(ToBt(anchor + up * (travel + radius)), ToBt(anchor), f, hit)) {
        sunk = (1.f - hit.fraction) * (travel + radius);
        grounded = true;
    }

    float motor = w->motorTorque;
    float brake = std::max(w->brakeTorque, 0.f);
    float& omega = w->omega_;
    omega += motor / inertia * dt;
    if (!grounded) {
        w->grounded_ = false;
        w->extension_ = travel;
        // Brake and damping may stop the spin but not reverse it, hence the snap to zero.
        float slow = (brake + w->wheelDampingRate) / inertia * dt;
        omega = std::abs(omega) <= slow ? 0.f : omega - std::copysign(slow, omega);
        w->hit_ = WheelHit{};
        return false;
    }
    w->grounded_ = true;
    // Distance from anchor to ground, negative when the ground lies above the anchor. With travel
    // 0.3, radius 0.35 and fraction 0.8 it is 0.52, so extension is 0.17 and compression 0.13.
    float dist = sunk > 0 ? -sunk : hit.fraction * (travel + radius);
    w->extension_ = std::clamp(dist - radius, 0.f, travel);
    float compression = travel + radius - dist;
    btVector3 n = hit.normal;
    btVector3 upBt = ToBt(up);
    btVector3 point = hit.point + upBt * w->forceAppPointDistance;
    btVector3 rel = point - body->getCenterOfMassPosition();
    btVector3 vel = body->getVelocityInLocalPoint(rel);
    btRigidBody* ground = nullptr;
    btVector3 groundRel(0, 0, 0);
    if (hit.collider->body) {
        btRigidBody* gb = hit.collider->body->body.get();
        groundRel = hit.point - gb->getCenterOfMassPosition();
        // Slip and damping are measured against the moving ground. A kinematic ground body
        // contributes its velocity but receives no impulse.
        vel -= gb->getVelocityInLocalPoint(groundRel);
        if (!hit.collider->body->kinematic) ground = gb;
    }
    // Spring around the target position, carrying this wheel's share of the weight there.
    float target = Mathf::Clamp01(w->suspensionSpring.targetPosition) * travel;
    // With 1200 kg on four wheels each carries 300 kg, about 2943 N. At compression 0.13, target
    // 0.15 and stiffness 35000 the spring takes off 700 N, leaving 2243 before damping.
    float spring = w->sprungMass_ * gravity + w->suspensionSpring.spring * (compression - target) +
                   w->suspensionSpring.damper * -vel.dot(upBt);
    // The ground can push but not pull.
    spring = std::max(spring, 0.f);
    // Pushed along the ground's normal, so a slightly tilted body does not creep on flat ground.
    if (!b->kinematic) {
        body->activate(true);
        body->applyImpulse(n * spring * dt, rel);
    }
    if (ground) ground->applyImpulse(-n * spring * dt, groundRel);

    // Tyre frame on the ground, and the slips before grip acts.
    btVector3 f0 = ToBt(fwd);
    // Forward direction flattened into the ground plane. It vanishes when the wheel points along
    // the normal, and normalizing it would then divide by zero.
    btVector3 fdir = f0 - n * f0.dot(n);
    if (fdir.length2() < 1e-8f) fdir = f0;
    fdir.normalize();
    btVector3 sdir = n.cross(fdir).normalized();
    float vLong = vel.dot(fdir);
    float vLat = vel.dot(sdir);
    float brakeStep = brake / inertia * dt;
    // Locked means the brake can absorb all the spin within this step. Grip then resists sliding
    // directly instead of matching the tread to the road.
    bool locked = std::abs(omega) <= brakeStep;
    if (locked) omega = 0.f;
    else omega -= std::copysign(brakeStep, omega);
    float rolling = omega * radius;
    // The 0.1 floor keeps slip finite at standstill. Rolling at 11 over a road speed of 10 gives
    // 1/11, about 0.09.
    float forwardSlip = (rolling - vLong) / std::max({std::abs(vLong), std::abs(rolling), 0.1f});
    float sideSlip = std::atan2(vLat, std::max(std::abs(vLong), 0.5f));

    out.w = w;
    // Null for a kinematic body, which makes Grip skip the contact.
    out.body = b->kinematic ? nullptr : body;
    out.ground = ground;
    out.rel = rel;
    out.groundRel = groundRel;
    out.fdir = fdir;
    out.sdir = sdir;
    // Limits are forces that scale with the spring load, so a lightly loaded wheel grips less.
    // Grip multiplies them by dt to get impulses.
    out.maxLong = w->forwardFriction.Evaluate(forwardSlip) * std::max(w->forwardFriction.stiffness, 0.f) * spring;
    out.maxLat = w->sidewaysFriction.Evaluate(sideSlip) * std::max(w->sidewaysFriction.stiffness, 0.f) * spring;
    out.mBodyF = EffectiveMass(body, rel, fdir);
    out.mBodyS = EffectiveMass(body, rel, sdir);
    out.radius = radius;
    out.inertia = inertia;
    out.locked = locked;
    out.brakeCap = brake / radius;
    WheelHit& wh = w->hit_;
    Collider* under = hit.collider->collider;
    // A new handle only when the ground changes (or an old one died at the same address).
    if (wh.collider != under || !w->ground_.get()) w->ground_ = under;
    wh.collider = under;
    wh.point = FromBt(hit.point);
    wh.normal = FromBt(n);
    wh.forwardDir = FromBt(fdir);
    wh.sidewaysDir = FromBt(sdir);
    wh.force = spring;
    wh.forwardSlip = forwardSlip;
    wh.sidewaysSlip = sideSlip;
    return true;
}

// Grip as a few rounds of impulses with accumulated limits, so four wheels
// sharing one body settle instead of fighting each other.
void WheelStepper::Grip(std::vector<Contact>& contacts, float dt) {
    const int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        for (Contact& c : contacts) {
            if (!c.body) continue;
            // Read afresh for each contact, so a wheel sees the impulses already applied by the
            // others.
            btVector3 vel = c.body->getVelocityInLocalPoint(c.rel);
            if (c.ground) vel -= c.ground->getVelocityInLocalPoint(c.groundRel);
            float& omega = c.w->omega_;
            // Along the tyre.
            float vLong = vel.dot(c.fdir);
            float dLong;
            if (c.locked) {
                float cap = std::min(c.maxLong, c.brakeCap) * dt;
                // The running total is clamped, not the increment, so later rounds can take
                // impulse back. With cap 50 and 40 accumulated, a request for 30 more applies only
                // 10.
                float acc = std::clamp(c.accLong - vLong * c.mBodyF, -cap, cap);
                dLong = acc - c.accLong;
                c.accLong = acc;
            } else {
                float u = omega * c.radius - vLong;
                // Body and wheel inertia respond together: 300 kg with radius 0.35 and inertia
                // 1.225 gives about 9.7, so a light wheel mostly changes its spin rather than the
                // car's speed.
                float mEff = 1.f / (1.f / std::max(c.mBodyF, 1e-6f) + c.radius * c.radius / c.inertia);
                float cap = c.maxLong * dt;
                float acc = std::clamp(c.accLong + u * mEff, -cap, cap);
                dLong = acc - c.accLong;
                c.accLong = acc;
                // Reaction on the wheel: driving the car forward slows the spin.
                omega -= dLong * c.radius / c.inertia;
            }
            // Across the tyre.
            float vLat = vel.dot(c.sdir);
            float capLat = c.maxLat * dt;
            float accLat = std::clamp(c.accLat - vLat * c.mBodyS, -capLat, capLat);
            float dLat = accLat - c.accLat;
            c.accLat = accLat;
            btVector3 impulse = c.fdir * dLong + c.sdir * dLat;
            c.body->applyImpulse(impulse, c.rel);
            if (c.ground) {
                c.ground->activate(true);
                c.ground->applyImpulse(-impulse, c.groundRel);
            }
        }
    }
    for (Contact& c : contacts) {
        c.w->omega_ = std::clamp(c.w->omega_, -3000.f, 3000.f);
        (void)dt;
    }
}

}  // namespace engine::physics_internal
