/*
 * Runs the blast of a wreck each time its object is enabled, then switches the object off after
 * waitTime. The coroutine first readies and pushes the wreck's own pieces, then plays the sound,
 * collects the colliders within radius, pushes their bodies and hands each collider to
 * DamageByTag. Because it waits between steps, colliders and bodies are held as references and
 * tested again before use. Enabling the object again stops a running blast and the pending
 * switch-off before a new one begins.
 */
#include "vehicles/VehicleExplosionForce.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/BreakableObject.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerReport.hpp"
#include "population/AIAdvanceController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/HelicopterControls.hpp"
#include "vehicles/TransformStateReinitializerOnEnable.hpp"

#include <utility>

SKY_DEFINE_COMPONENT(VehicleExplosionForce) {
    using V = VehicleExplosionForce;
    r.Field("radius", &V::radius);
    r.Field("power", &V::power);
    r.Field("waitTime", &V::waitTime);
    r.Field("damage", &V::damage);
    r.Field("myaudio", &V::myaudio);
    r.Field("explodeSounds", &V::explodeSounds);
    r.Field("myrotation", &V::myrotation);
    r.Field("transformStateReinitializers", &V::transformStateReinitializers);
    // Invoke and CancelInvoke refer to this method by its name as text, so the three strings must
    // stay the same.
    r.Method("DisableAfterDestroy", &V::DisableAfterDestroy);
}

void VehicleExplosionForce::OnEnable() {
    if (blastCoroutine.IsRunning()) StopCoroutine(blastCoroutine);
    // A wreck recycled before its time starts over: the earlier life's end must not cut this one short.
    CancelInvoke("DisableAfterDestroy");
    blastCoroutine = StartCoroutine(StartBlast());
}

void VehicleExplosionForce::DisableAfterDestroy() {
    if (isActiveAndEnabled()) gameObject()->SetActive(false);
}

void VehicleExplosionForce::PlayExplodeSound() {
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
    myaudio = source;
    // The switch-off is scheduled before the test for an empty sound list, so a wreck without
    // sounds still disappears. The time counts from the blast and not from OnEnable.
    Invoke("DisableAfterDestroy", waitTime);
    if (explodeSounds.empty()) return;
    // The upper bound is left out of an integer range, so three sounds give 0, 1 or 2.
    const int chosen = engine::Random::Range(0, static_cast<int>(explodeSounds.size()));
    source->clip = explodeSounds[static_cast<size_t>(chosen)];
    source->pitch = 0.9f + 0.1f * engine::Random::Value();
    source->loop = false;
    if (source->clip) source->Play();
    // The clip just played takes the first place.
    std::swap(explodeSounds[0], explodeSounds[static_cast<size_t>(chosen)]);
}

engine::Routine VehicleExplosionForce::StartBlast() {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForSeconds(engine::Time::deltaTime());
    for (auto& piece : transformStateReinitializers)
        if (piece) piece->MakeItReadyForBlast();
    // A body takes forces once the physics has freed it at a step: fixed-step routines resume
    // before that step's physics, so the push goes in at the second.
    co_await engine::WaitForFixedUpdate();
    co_await engine::WaitForFixedUpdate();
    for (auto& piece : transformStateReinitializers)
        if (piece) piece->AddExplosionForce(power, transform()->position(), radius);
    transform()->SetRotation(engine::Euler(myrotation));
    PlayExplodeSound();

    // The blast centre is taken once, so every push on the surroundings uses the same point even
    // if the wreck moves during the waits below.
    const engine::Vector3 at = transform()->position();
    colliders.clear();
    for (engine::Collider* found : engine::Physics::OverlapSphere(at, radius)) colliders.emplace_back(found);
    engine::Report::Note("wreck exploded", {{"wreck", gameObject()->name},
                                            {"position", engine::Json::array({at.x, at.y, at.z})},
                                            {"colliders", colliders.size()}});
    // A kinematic body freed here is free only from the next physics step on: its push waits for it.
    std::vector<engine::Ref<engine::Rigidbody>> freed;
    for (size_t i = 0; i < colliders.size(); ++i) {
        // A collider freed while the blast waited (or by an earlier target's death) is passed over.
        engine::Collider* collider = colliders[i].get();
        if (!collider) continue;
        colliderHitted = collider;
        rbHitted = collider->attachedRigidbody();
        if (rbHitted) {
            if (collider->gameObject()->CompareTag("Exploded")) {
                // A body with several colliders enters the list once: the first collider clears
                // isKinematic, so the later ones no longer pass this test. It has to be read
                // before the next line changes it.
                if (rbHitted->isKinematic) freed.emplace_back(rbHitted.get());
                rbHitted->isKinematic = false;
                rbHitted->useGravity = true;
            }
            rbHitted->AddExplosionForce(power, at, radius, 3.f);
        }
        // With no player present the damage is spread out at one collider per frame, so ten
        // colliders take ten frames. The collider may be gone after the wait, which is why its
        // reference is read again; with a player the whole loop runs without a pause.
        if (!PlayerCharacterScriptsContainer::Instance()) {
            co_await engine::NextFrame();
            if (!(collider = colliders[i].get())) continue;
        }
        DamageByTag(collider);
    }
    if (!freed.empty()) {
        // Fixed-step routines resume before that step's physics takes the new flags: the first
        // step frees the bodies, the push goes in at the next.
        co_await engine::WaitForFixedUpdate();
        co_await engine::WaitForFixedUpdate();
        for (auto& body : freed)
            if (body) body->AddExplosionForce(power, at, radius, 3.f);
    }
    // Drops the references once the blast is done. A blast stopped midway does not get here, so
    // the list is also cleared before it is filled.
    colliders.clear();
    rbHitted.Reset();
    colliderHitted.Reset();
}

// The tag is read from the collider's own object, but the controllers of people, cars and
// helicopters are looked up on the attached body. Health and breakable props are looked up on the
// collider's object instead.
void VehicleExplosionForce::DamageByTag(engine::Collider* collider) {
    engine::GameObject* object = collider->gameObject();
    engine::Rigidbody* body = collider->attachedRigidbody();
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    // The player is named as the source of the hits, and this is null when there is no player.
    engine::GameObject* inflictor = player ? player->gameObject() : nullptr;
    const engine::Vector3 point = collider->transform()->position();
    engine::GameObject* struck = nullptr;
    if (object->CompareTag(PlayerPrefsHandler::enemyTagString)) {
        AIAdvanceController* brain = body ? body->GetComponent<AIAdvanceController>() : nullptr;
        if (brain) {
            // A person with a brain takes damage only while the player exists. The HealthSystem
            // branch needs no source, but it is reached only when no brain was found.
            if (player) {
                brain->Hit(damage, false, inflictor, point, false);
                struck = body->gameObject();
            }
        } else if (HealthSystem* health = object->GetComponent<HealthSystem>()) {
            health->SubstractHealth(damage, false);
            struck = object;
        }
    } else if (object->CompareTag(PlayerPrefsHandler::vehicleTagString)) {
        if (AIVehicleAdvanceController* car = body ? body->GetComponent<AIVehicleAdvanceController>() : nullptr) {
            car->Hit(damage, false, inflictor, point, false);
            struck = body->gameObject();
        } else if (HelicopterControls* copter = body ? body->GetComponent<HelicopterControls>() : nullptr) {
            copter->Hit(damage, false, inflictor, point, false);
            struck = body->gameObject();
        }
    } else if (object->CompareTag(PlayerPrefsHandler::drageableTagString)) {
        if (BreakableObject* prop = object->GetComponent<BreakableObject>()) {
            prop->Hit(inflictor);
            struck = object;
        }
    }
    // Stays null when the tag matched nothing or the expected component was missing, so only hits
    // that were dealt are reported.
    if (!struck) return;
    engine::Json target = PlayerReport::Detail(struck);
    target["tag"] = object->tag;
    engine::Report::Note("wreck struck", {{"wreck", gameObject()->name}, {"target", target}, {"damage", damage}});
}
