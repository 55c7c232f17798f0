/*
 * Funnels blows, blasts and bumps by the player into one private Break; a collision gets there
 * only after a speed test. Break plays the sound, spawns the remains and perhaps an item, writes a
 * report and may destroy the prop. Start must have run for the prop's own speed to count in a
 * bump, since that is where its body is looked up.
 */
#include "player/BreakableObject.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/Assets.hpp"
#include "engine/Layers.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/PlayerReport.hpp"

const char* const BreakableObject::kLayerName = "DestroyableObject";

namespace {
// The props' layer; named here unless the project names it elsewhere.
constexpr int kDefaultPropLayer = 10;
// Works through a static object's constructor, so the layer has its name before Start asks for it.
// Slot 10 is named only if the name is unused and the slot is blank, which keeps a project's own
// naming intact.
struct NamePropLayer {
    NamePropLayer() {
        if (engine::Layers::NameToLayer(BreakableObject::kLayerName) < 0 &&
            engine::Layers::LayerToName(kDefaultPropLayer).empty())
            engine::Layers::SetName(kDefaultPropLayer, BreakableObject::kLayerName);
    }
} namePropLayer;
}  // namespace

SKY_DEFINE_COMPONENT(BreakableObject) {
    using B = BreakableObject;
    r.Field("hitSFX", &B::hitSFX);
    r.Field("destroyedGO", &B::destroyedGO);
    r.Field("orientToImpactDir", &B::orientToImpactDir);
    r.Field("spawnItem", &B::spawnItem);
    r.Field("spawnChance", &B::spawnChance);
    r.Field("destroyOnHit", &B::destroyOnHit);
}

void BreakableObject::Start() {
    gameObject()->SetLayerByName(kLayerName);
    _rigidBody = GetComponent<engine::Rigidbody>();
}

void BreakableObject::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag != "Player") return;
    _targetRigidBody = collision.rigidbody;
    if (!collision.rigidbody) {
        // A player collider without a body cannot bump; nothing to measure.
        engine::Log::Warning(this, "BreakableObject: the player's collider in contact has no body");
        return;
    }
    // Either side above `kBumpSpeed` is enough: a player at 6 breaks a resting prop, while both at
    // exactly 5 do not. A prop without a body counts as still.
    const float theirs = engine::Magnitude(collision.rigidbody->velocity());
    const float ours = _rigidBody ? engine::Magnitude(_rigidBody->velocity()) : 0.f;
    if (theirs > kBumpSpeed || ours > kBumpSpeed) HittedByPlayer(collision.gameObject);
}

// The amount of damage plays no part: a prop has no health, so a hit of any size breaks it.
void BreakableObject::Hit(const DamageObject& DO, bool /*isDamageByPlayer*/) { Break(DO.inflictor.get()); }
void BreakableObject::Hit(engine::GameObject* inflictor) { Break(inflictor); }
void BreakableObject::HittedByPlayer(engine::GameObject* target) { Break(target); }

void BreakableObject::Break(engine::GameObject* other) {
    const engine::Vector3 at = transform()->position();
    if (!hitSFX.empty()) GlobalAudioPlayer::PlaySFXAtPosition(hitSFX, at);
    if (destroyedGO.IsSet()) {
        engine::Quaternion facing(1, 0, 0, 0);
        // Only x is compared, so the remains face one of two ways. With the prop at x = 4, a
        // hitter at 6 or at 4 gives forward and one at 3 gives backward; without a hitter the
        // default facing stays.
        if (orientToImpactDir && other)
            facing = engine::LookRotation(other->transform()->position().x >= at.x ? engine::Vec3::forward
                                                                                   : -engine::Vec3::forward,
                                          engine::Vec3::up);
        engine::Assets::Instantiate(destroyedGO.name, at, facing);
    }
    engine::GameObject* item = nullptr;
    // A `spawnChance` of 30 drops on rolls 0 to 29; 0 never drops and 100 always does. With no
    // item set, no roll is drawn.
    if (spawnItem.IsSet() && Drops(engine::Random::Range(0, 100))) {
        item = engine::Assets::Instantiate(spawnItem.name, at, engine::Quaternion(1, 0, 0, 0));
        if (engine::Rigidbody* body = item ? item->GetComponent<engine::Rigidbody>() : nullptr)
            body->SetVelocity({0, kDropUpSpeed, 0});
    }
    PlayerReport::NoteAbout("prop broken", gameObject(),
                            {{"by", other ? other->name : std::string()}, {"dropped", item ? item->name : std::string()}});
    if (destroyOnHit) engine::Destroy(gameObject());
}
