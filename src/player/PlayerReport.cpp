/*
 * Builds the JSON notes that go to the engine's run report. Note looks up the player through the
 * registry and hands over to NoteAbout, which merges the caller's fields into what Detail reads
 * from the object.
 */
#include "player/PlayerReport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "player/EnemyAI.hpp"
#include "player/HealthSystem.hpp"
#include "player/UnitState.hpp"

namespace PlayerReport {

engine::Json Detail(const engine::GameObject* object) {
    engine::Json d = engine::Json::object();
    if (!object) return d;
    d["name"] = object->name;
    // UnitState wins over EnemyAI when an object has both; with neither, the note has no "state"
    // field.
    if (auto* unit = object->GetComponent<UnitState>())
        d["state"] = engine::EnumToString(unit->currentState);
    else if (auto* enemy = object->GetComponent<EnemyAI>())
        d["state"] = engine::EnumToString(enemy->enemyState);
    if (auto* health = object->GetComponent<HealthSystem>()) d["health"] = health->CurrentHp;
    const engine::Vector3 at = object->transform()->position();
    d["position"] = {at.x, at.y, at.z};
    return d;
}

void NoteAbout(const std::string& what, const engine::GameObject* object, const engine::Json& extra) {
    engine::Json d = Detail(object);
    // Extra fields go in last, so one with the same key, such as "position", replaces the value
    // from Detail.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
    engine::Report::Note(what, d);
}

void Note(const std::string& what, const engine::Json& extra) {
    PlayerCharacterScriptsContainer* registry = PlayerCharacterScriptsContainer::Instance();
    // Without a registry the note is still sent, carrying just the extra fields.
    NoteAbout(what, registry ? registry->gameObject() : nullptr, extra);
}

}  // namespace PlayerReport
