/*
 * Builds the JSON details for run-report notes: Note asks Player for the player's part, lays the
 * caller's fields over it and hands the result to engine::Report.
 */
#include "weapons/WeaponReport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerReport.hpp"

namespace WeaponReport {

engine::Json Player() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? PlayerReport::Detail(p->gameObject()) : engine::Json::object();
}

engine::Json Unit(const engine::GameObject* object) {
    engine::Json out = PlayerReport::Detail(object);
    if (!object) return out;
    out["tag"] = object->tag;
    // A unit's part (a limb, a door) reports the unit's health.
    if (!out.contains("health"))
        if (const HealthSystem* health = object->GetComponentInParent<HealthSystem>()) out["health"] = health->CurrentHp;
    return out;
}

// The extra fields are copied last, so a key of the same name wins: an extra "player" entry
// replaces the one set here.
void Note(const std::string& what, const engine::Json& extra) {
    engine::Json detail = engine::Json::object();
    detail["player"] = Player();
    for (auto it = extra.begin(); it != extra.end(); ++it) detail[it.key()] = it.value();
    engine::Report::Note(what, detail);
}

}  // namespace WeaponReport
