#pragma once
// News that goes up: what a lower layer announces and a higher one acts on. A subsystem calls
// what is below it; when it must tell something above it (the game flow, the HUD, a level), it
// raises one of these instead of naming the higher class. Each receiver connects once at start-up
// in a file of its own layer, and its handler makes exactly the call the raiser used to make, in
// the same frame and order (a raise with nothing connected does nothing, as a missing manager did).
//
// The events are reached through functions, so a receiver may connect from a static initializer
// of another library without depending on the order in which the libraries are initialized.
#include "engine/Event.hpp"
#include "engine/Math.hpp"

#include <string>

namespace engine {
class GameObject;
class Object;
class Transform;
}  // namespace engine

namespace GameSignals {

// ---------------------------------------------------------------- to the game flow

// ---------------------------------------------------------------- to the missions and the HUD
// Raised by the player's modes, his ragdoll and the vehicle entry: the HUD shows the control
// panel of the player state just set (TurnControlsPanelOnOff), or hides them all
// (TurnControlPanelsCompletelyOff).
engine::Event<>& ControlsPanelToggleRequested();
engine::Event<>& ControlPanelsOffRequested();
// Raised each step by the player's web aim: the colour of the HUD's throw-web buttons.
engine::Event<const engine::Color&>& ThrowWebButtonColorRequested();
// The player's phone came out of his pocket or went back: the phone's screen follows.
engine::Event<>& MobileTakenOutOfPocket();
engine::Event<>& MobilePutBackInPocket();
// Raised when the player dies: the running level, unless it is the generic one, is failed
// (its report and the analytics event).
engine::Event<>& LevelFailedByDeath();
// Raised by the weapon screens: whether the radar's map takes input (not while a screen is open).
engine::Event<bool>& MapInteractionRequested();
// Raised by the in-flight weapon choice: the HUD shows (true) or hides the flying weapons.
engine::Event<bool>& FlyingWeaponsShowRequested();
// Raised by the city's people and vehicles when hit: a floating text over a world position.
engine::Event<const std::string&, const engine::Vector3&, const engine::Color&>& DamageTextRequested();
// Questions the HUD and the level answer in place; the asker's value stands when none answers.
// The player's run report: the field name of the control panel shown now.
engine::Event<const char*&>& ShownPanelNameAsked();
// The fighting music's pause: whether the running task opens with a cut-scene.
engine::Event<bool&>& TaskStartsWithCutSceneAsked();

// ---------------------------------------------------------------- to the city's people and vehicles

}  // namespace GameSignals
