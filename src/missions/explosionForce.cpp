/*
 * Carries out a whole blast inside one call of Start: it turns the object, books its removal,
 * plays one random sound and then walks the colliders an overlap sphere returns. Each collider may
 * have its body freed and pushed, may reach one damage receiver chosen by tag, and is sent a
 * "Damage" message. Two separate figures are at work: the integer from `damageObject` goes to the
 * typed receivers, the float `damage` goes with the message. All settings must be in place before
 * Start, as nothing here reads them later.
 */
#include "missions/explosionForce.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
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

SKY_DEFINE_COMPONENT(explosionForce) {
    using E = explosionForce;
    r.Field("myrotation", &E::myrotation);
    r.Field("waitTime", &E::waitTime);
    r.Field("explodeSounds", &E::explodeSounds);
    r.Field("radius", &E::radius);
    r.Field("power", &E::power);
    r.Field("damageObject", &E::damageObject);
    r.Field("isExplosionFromPlayer", &E::isExplosionFromPlayer);
    r.Field("damage", &E::damage);
    r.Field("layerMask", &E::layerMask);
}

void explosionForce::Start() {
    transform()->SetRotation(engine::Euler(myrotation));
    // Only booked here, so the rest of Start still runs. The sound source sits on this same
    // object, so `waitTime` also limits how long the clip can be heard.
    engine::Destroy(gameObject(), waitTime);
    const engine::Vector3 p = transform()->position();
    if (!explodeSounds.empty()) {
        // The upper bound is left out: with three clips the index is 0, 1 or 2. An empty list has
        // no valid index, hence the test above.
        const auto& clip = explodeSounds[engine::Random::Range(0, static_cast<int>(explodeSounds.size()))];
        auto* source = GetComponent<engine::AudioSource>();
        if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
        source->pitch = engine::Random::Range(0.9f, 1.0f);
        if (clip) source->PlayOneShot(clip);
    }
    // Only the player's own blast names the player as its inflictor: anything else would credit
    // him (and his wanted level) with kills he did not cause.
    PlayerCharacterScriptsContainer* player = isExplosionFromPlayer ? PlayerCharacterScriptsContainer::Instance() : nullptr;
    engine::GameObject* inflictor = player ? player->gameObject() : nullptr;
    // Read once for the whole blast. A stored 0 or -1 gives the asset's damage instead.
    const int amount = damageObject.damage();
    int struck = 0;
    for (engine::Collider* c : engine::Physics::OverlapSphere(p, radius, layerMask)) {
        // Only a body on the collider's own object: a child collider (a door, an entry handle)
        // gets the message alone, so a car is not hurt once per collider it carries.
        engine::Rigidbody* body = c->gameObject()->GetComponent<engine::Rigidbody>();
        engine::GameObject* unit = c->gameObject();
        // Freed before the push below, because a kinematic body does not respond to forces.
        if (body && c->gameObject()->CompareTag("Exploded")) {
            body->isKinematic = false;
            body->useGravity = true;
        }
        if (body) body->AddExplosionForce(power, p, radius, 3.f);
        bool applied = false;
        // The tag picks one branch and the branch stops at the first component found, so an enemy
        // with a brain is hurt through the brain and its HealthSystem is not also charged here.
        if (unit->CompareTag(PlayerPrefsHandler::enemyTagString)) {
            if (auto* brain = unit->GetComponent<AIAdvanceController>()) {
                brain->Hit(static_cast<float>(amount), isExplosionFromPlayer, inflictor, unit->transform()->position(), false);
                applied = true;
            } else if (auto* health = unit->GetComponent<HealthSystem>()) {
                health->SubstractHealth(amount, isExplosionFromPlayer);
                applied = true;
            }
        } else if (unit->CompareTag(PlayerPrefsHandler::vehicleTagString)) {
            if (auto* car = unit->GetComponent<AIVehicleAdvanceController>()) {
                car->Hit(static_cast<float>(amount), isExplosionFromPlayer, inflictor, unit->transform()->position(), false);
                applied = true;
            } else if (auto* copter = unit->GetComponent<HelicopterControls>()) {
                copter->Hit(static_cast<float>(amount), isExplosionFromPlayer, inflictor, unit->transform()->position(), false);
                applied = true;
            }
        } else if (unit->CompareTag(PlayerPrefsHandler::drageableTagString)) {
            if (auto* prop = unit->GetComponent<BreakableObject>()) {
                prop->Hit(inflictor);
                applied = true;
            }
        }
        // Sent whatever the tag, and also after a typed hit; objects without a handler are passed
        // over quietly.
        c->gameObject()->SendMessage("Damage", engine::Value(damage), engine::SendMessageOptions::DontRequireReceiver);
        // Only a typed receiver counts as struck. A loose crate that is merely pushed and messaged
        // adds nothing to the total and gets no note of its own.
        if (applied) {
            ++struck;
            engine::Json detail = PlayerReport::Detail(unit);
            detail["tag"] = unit->tag;
            // "byPlayer" follows the inflictor, not the flag: a player's blast with no player
            // container present is noted as false, though the receivers were still passed true.
            engine::Report::Note("blast hit", {{"target", detail},
                                               {"damage", amount},
                                               {"blast", gameObject()->name},
                                               {"byPlayer", inflictor != nullptr}});
        }
    }
    engine::Report::Note("blast exploded", {{"blast", gameObject()->name},
                                            {"position", engine::Json::array({p.x, p.y, p.z})},
                                            {"struck", struck}});
}
