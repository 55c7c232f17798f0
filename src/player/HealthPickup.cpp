/*
 * Compares the distance to each known player every late frame and heals those in reach through
 * their HealthSystem. The player list is filled once in Start, so a player object created
 * afterwards is not noticed.
 */
#include "player/HealthPickup.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerReport.hpp"

SKY_DEFINE_COMPONENT(HealthPickup) {
    using H = HealthPickup;
    r.Field("RestoreHP", &H::RestoreHP);
    r.Field("pickupSFX", &H::pickupSFX);
    r.Field("pickupEffect", &H::pickupEffect);
    r.Field("pickUpRange", &H::pickUpRange);
}

void HealthPickup::Start() {
    Players.clear();
    for (engine::GameObject* player : engine::GameObject::FindGameObjectsWithTag("Player")) Players.emplace_back(player);
}

void HealthPickup::LateUpdate() {
    // The object can still be updated after Destroy is called, and this stops a second heal in
    // that time.
    if (taken_) return;
    const engine::Vector3 at = transform()->position();
    bool any = false;
    // Everyone in reach this frame is healed; the pickup then goes at the end of the frame.
    for (auto& player : Players)
        if (player && engine::Distance(player->transform()->position(), at) < pickUpRange) {
            AddHealthToPlayer(player.get());
            any = true;
        }
    // Set only after the loop, so two players in reach in the same frame both get RestoreHP.
    if (any) taken_ = true;
}

void HealthPickup::AddHealthToPlayer(engine::GameObject* player) {
    if (!player) return;
    if (auto* health = player->GetComponent<HealthSystem>()) {
        health->AddHealth(RestoreHP, false);
        PlayerReport::NoteAbout("health picked up", player, {{"restored", RestoreHP}});
    } else {
        engine::Log::Info("no health system found on GameObject '" + player->name + "'.");
    }
    // Runs for each player reached, with or without a HealthSystem: the effect and sound play and
    // the pickup is used up either way.
    const engine::Vector3 at = transform()->position();
    if (pickupEffect.IsSet()) engine::Assets::Instantiate(pickupEffect.name, at, engine::Quaternion(1, 0, 0, 0));
    if (!pickupSFX.empty()) GlobalAudioPlayer::PlaySFXAtPosition(pickupSFX, at);
    engine::Destroy(gameObject());
}
