#pragma once
// Notes of the player's close combat and movement in the run report: every note carries the
// unit state, health and position of the player (or of the object it is about).
#include "engine/Json.hpp"

#include <string>

namespace engine {
class GameObject;
}

namespace PlayerReport {

// State (unit state, or the enemy's), health and position of an object.
engine::Json Detail(const engine::GameObject* object);
// A note about the player; `extra` adds fields.
void Note(const std::string& what, const engine::Json& extra = {});
// A note about another object (an enemy, a prop, a pickup).
void NoteAbout(const std::string& what, const engine::GameObject* object, const engine::Json& extra = {});

}  // namespace PlayerReport
