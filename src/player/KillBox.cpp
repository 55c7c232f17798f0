#include "player/KillBox.hpp"

#include "core/base/Extensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/PlayerReport.hpp"
#include "player/PlayerSpawnPoint.hpp"

SKY_DEFINE_COMPONENT(KillBox) {
    r.Field("RestartOnPlayerKill", &KillBox::RestartOnPlayerKill);
    r.Field("RestartOnEnemyKill", &KillBox::RestartOnEnemyKill);
}

namespace {

// The object that stands for what entered: the body's object for a collider on a child.
engine::GameObject* Entrant(engine::Collider* other) {
    if (engine::Rigidbody* body = other->attachedRigidbody()) return body->gameObject();
    return other->gameObject();
}

}  // namespace

void KillBox::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    engine::GameObject* entrant = Entrant(other);
    const bool player = other->CompareTag("Player") || entrant->CompareTag("Player");
    const bool enemy = other->CompareTag("Enemy");
    PlayerReport::NoteAbout("kill box entered", entrant, {{"player", player}});
    if (player) {
        // Destroying the player would leave the game without anyone to control.
        if (RestartOnPlayerKill)
            StartCoroutine(RestartLevel());
        else
            RespawnPlayer(entrant);
        return;
    }
    if (RestartOnEnemyKill && enemy) StartCoroutine(RestartLevel());
    engine::Destroy(entrant);
}

void KillBox::RespawnPlayer(engine::GameObject* player) {
    PlayerSpawnPoint* spawn = engine::FindObjectOfType<PlayerSpawnPoint>();
    if (!spawn) {
        StartCoroutine(RestartLevel());
        return;
    }
    TransformExtensions::PlacePlayer(player->transform(), spawn->transform()->position());
    PlayerReport::NoteAbout("player respawned", player);
}

engine::Routine KillBox::RestartLevel() {
    // The close-combat framework's menu fader is not part of this game: the scene reloads at once.
    PlayerReport::Note("level restarted", {{"scene", engine::SceneManager::GetActiveScene().name()}});
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name());
    co_return;
}
