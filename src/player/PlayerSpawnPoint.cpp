/*
 * Creates the player when the spawn point awakes. Awake picks the template, the global choice
 * before the scene default, and loadPlayer instantiates it and reports the result.
 */
#include "player/PlayerSpawnPoint.hpp"

#include "core/settings/GlobalGameSettings.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Transform.hpp"
#include "player/PlayerReport.hpp"

SKY_DEFINE_COMPONENT(PlayerSpawnPoint) { r.Field("defaultPlayerPrefab", &PlayerSpawnPoint::defaultPlayerPrefab); }

void PlayerSpawnPoint::Awake() {
    // With neither template set, no player is created and a log line is the sole sign.
    if (GlobalGameSettings::Player1Prefab.IsSet())
        loadPlayer(GlobalGameSettings::Player1Prefab);
    else if (defaultPlayerPrefab.IsSet())
        loadPlayer(defaultPlayerPrefab);
    else
        engine::Log::Info("Please assign a default player prefab in the  playerSpawnPoint");
}

// Takes the spawn point's position but not its rotation; returns null when instantiation fails,
// and then no note is sent.
engine::GameObject* PlayerSpawnPoint::loadPlayer(const engine::TemplateRef& playerPrefab) {
    engine::GameObject* player =
        engine::Assets::Instantiate(playerPrefab.name, transform()->position(), engine::Quaternion(1, 0, 0, 0));
    if (player) PlayerReport::NoteAbout("player spawned", player, {{"template", playerPrefab.name}});
    return player;
}
