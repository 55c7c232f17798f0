#pragma once
// Run-report notes of the firearms: each event carries the player's unit state, health and
// position, and, for a hit, the struck unit's.
#include "engine/Json.hpp"

#include <string>

namespace engine {
class GameObject;
}

namespace WeaponReport {

// The player's unit state, health and position (empty without a live player registry).
engine::Json Player();
// Name, tag, health (when it has one) and position of a struck object.
engine::Json Unit(const engine::GameObject* object);
// Notes `what` with the player's detail merged with `extra`.
void Note(const std::string& what, const engine::Json& extra = engine::Json::object());

}  // namespace WeaponReport
