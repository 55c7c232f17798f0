#include "weapons/WeaponReport.hpp"

#include "core/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "player/HealthSystem.hpp"
#include "player/UnitState.hpp"

namespace WeaponReport {

namespace {
engine::Json Position(const engine::GameObject* object) {
    const engine::Vector3 at = object->transform()->position();
    return {at.x, at.y, at.z};
}
}  // namespace

engine::Json Player() {
    engine::Json out = engine::Json::object();
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    if (!p) return out;
    if (UnitState* unit = p->unitState.get()) out["unitState"] = engine::EnumToString(unit->currentState);
    if (HealthSystem* health = p->healthSystem.get()) out["health"] = health->CurrentHp;
    out["position"] = Position(p->gameObject());
    return out;
}

engine::Json Unit(const engine::GameObject* object) {
    engine::Json out = engine::Json::object();
    if (!object) return out;
    out["name"] = object->name;
    out["tag"] = object->tag;
    const HealthSystem* health = object->GetComponent<HealthSystem>();
    if (!health) health = object->GetComponentInParent<HealthSystem>();
    if (health) out["health"] = health->CurrentHp;
    out["position"] = Position(object);
    return out;
}

void Note(const std::string& what, const engine::Json& extra) {
    engine::Json detail = engine::Json::object();
    detail["player"] = Player();
    for (auto it = extra.begin(); it != extra.end(); ++it) detail[it.key()] = it.value();
    engine::Report::Note(what, detail);
}

}  // namespace WeaponReport
