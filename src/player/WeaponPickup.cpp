/*
 * Offers a lying weapon to the player's close combat and hands it over on pickup. The trigger
 * callbacks filter for the player and set or withdraw this object as the item in range. OnPickup
 * then plays the effects, equips the weapon, reports it and destroys the pickup.
 */
#include "player/WeaponPickup.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerReport.hpp"

SKY_DEFINE_COMPONENT(WeaponPickup) {
    using W = WeaponPickup;
    r.Field("weapon", &W::weapon);
    r.Field("SFX", &W::SFX);
    r.Field("pickupEffect", &W::pickupEffect);
    r.Field("onWeaponEquip", &W::onWeaponEquip);
    r.Method("SendEvent_ItemInRange", &W::SendEvent_ItemInRange);
    r.Method("SendEvent_ItemOutOfRange", &W::SendEvent_ItemOutOfRange);
}

namespace {
PlayerCombat* PlayersCombat() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->playerCombat.get() : nullptr;
}
bool IsPlayer(const engine::Collider* c) {
    const engine::Rigidbody* body = c ? c->attachedRigidbody() : nullptr;
    // A collider on a child resolves to the object that holds the rigidbody; without a body the
    // collider's own object is tested.
    const engine::GameObject* g = body ? body->gameObject() : c ? c->gameObject() : nullptr;
    return g && g->tag == "Player";
}
}  // namespace

void WeaponPickup::SendEvent_ItemInRange() {
    if (PlayerCombat* combat = PlayersCombat()) combat->itemInRange = gameObject();
}

void WeaponPickup::SendEvent_ItemOutOfRange() {
    // Passes this object instead of clearing itemInRange here, so with two overlapping reaches
    // combat can tell which pickup was left.
    if (PlayerCombat* combat = PlayersCombat()) combat->ItemOutOfRange(gameObject());
}

void WeaponPickup::OnTriggerEnter(engine::Collider* other) {
    if (IsPlayer(other)) SendEvent_ItemInRange();
}

void WeaponPickup::OnTriggerExit(engine::Collider* other) {
    if (IsPlayer(other)) SendEvent_ItemOutOfRange();
}

void WeaponPickup::OnPickup(engine::GameObject* player) {
    const engine::Vector3 at = transform()->position();
    if (pickupEffect.IsSet()) engine::Assets::Instantiate(pickupEffect.name, at, engine::Quaternion(1, 0, 0, 0));
    if (!SFX.empty()) GlobalAudioPlayer::PlaySFX(SFX);
    // The weapon is handed over before the Destroy below, while this component's record still
    // exists.
    GiveWeaponToPlayer(player);
    PlayerReport::NoteAbout("weapon picked up", player, {{"weapon", weapon.weaponName}});
    engine::Destroy(gameObject());
}

void WeaponPickup::GiveWeaponToPlayer(engine::GameObject* player) {
    PlayerCombat* combat = player ? player->GetComponent<PlayerCombat>() : nullptr;
    if (!combat) return;
    combat->equipWeapon(weapon);
    // Reached only when there was a PlayerCombat to equip.
    onWeaponEquip.Invoke();
}
