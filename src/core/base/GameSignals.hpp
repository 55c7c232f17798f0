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
#include "engine/Json.hpp"
#include "engine/Math.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class GameObject;
class Object;
class Transform;
}  // namespace engine
class AICharacterScriptsContainer;
class VehicleScriptsContainer;

namespace GameSignals {

// ---------------------------------------------------------------- to the game flow

// The player's death: the scene restarts. `about` names the object the warning concerns when
// there is no game flow (null for none). Raised by the player's mode controller.
engine::Event<const engine::GameObject*>& RestartRequested();
// The player's modes, switched by the flow: shooting on or off (weapon choice, boarding and
// leaving a vehicle, the ragdoll getting up), swimming on or off (water, boarding), flying off.
engine::Event<bool>& ShootingModeRequested();
engine::Event<bool>& SwimmingModeRequested();
engine::Event<>& FlyingModeOffRequested();
// The HUD's buttons: start the offered mission (the call ends), start the stunt level, throw
// the web.
engine::Event<>& CallHangUpRequested();
engine::Event<>& StuntLevelStartRequested();
engine::Event<>& WebThrowRequested();
// The HUD starts: its ads-on-vehicle-pickup toggle shows the saved choice.
engine::Event<>& AdsOnVehiclePickupToggleRequested();
// A level's task starts: the city is populated to the device's caps (true) or emptied (false).
engine::Event<bool>& PopulationCapsRequested();
// The level controller: the current level is passed.
engine::Event<>& LevelPassed();
// The settings: the post-processing volume at the index becomes the active one.
engine::Event<int>& PostProcessingVolumeRequested();
// The phone asks whether the call timer is in airplane mode; the answer is written into the
// argument, which stays as it was when there is no call timer.
engine::Event<bool&>& AirplaneModeAsked();
// Ads: an app-open ad is showing, so a loading screen that is up runs its bar for 1 second.
engine::Event<>& LoadingScreenSkipRequested();
// The phone's call screens and dial pad: the call accepted or rejected, a spawn code dialled,
// airplane mode switched; the flow and the call timer act.
engine::Event<>& CallAcceptRequested();
engine::Event<>& CallRejectRequested();
engine::Event<int64_t>& CheatCodeDialled();
engine::Event<bool>& AirplaneModeSet();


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
// Raised by the weapon screens and the phone: whether the radar's map takes input (not while a
// screen is open or the phone is out).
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

// A motorbike is thrown over (the web's pull, a blast that will destroy it): its bike control
// crashes it. Raised with the bike's registry by the mode controller and Drakmor's missiles.
engine::Event<VehicleScriptsContainer*>& BikeKnockedOver();
// A missile's blast reached a vehicle that has a registry with a damage controller: that
// controller takes the amount, whether the player caused it, the inflicting object and the point.
engine::Event<VehicleScriptsContainer*, float, bool, engine::GameObject*, engine::Vector3>& VehicleStruck();
// The player's speed while fighting, shooting, climbing or flying, each frame the mode controller
// measures it: the spawner keeps it.
engine::Event<float>& PlayerSpeedReported();
// The player chose another character in the selection room: a police chase ends as though the
// player got away.
engine::Event<>& CharacterChangeChosen();
// A close-combat enemy built on a city character shoots (raised with the character's registry
// when it holds a shooting part): that part fires.
engine::Event<AICharacterScriptsContainer*>& EnemyShotFired();
// A patrolling enemy is ready again (raised with the character's registry when it holds a
// movement part): the character's pedestrian movement takes over.
engine::Event<AICharacterScriptsContainer*>& EnemyPatrolResumed();
// Asks the distance meter on an object for its reading; a listener sets it (left empty when the
// object carries no meter).
engine::Event<const engine::GameObject*, std::optional<float>&>& DistanceFromPlayerAsked();
// The player's ragdoll got up: the radio keeps its song index and pauses (where its own rules
// let it).
engine::Event<>& RadioOffRequested();
// A stealth finish begins on a character that may ride a gadget (raised with its registry when
// it holds a gadget IK part): the gadget IK lets go of the ridden gadget.
engine::Event<AICharacterScriptsContainer*>& RiddenGadgetReleased();

// ---------------------------------------------------------------- to the ads and online services

// The fade has gone black past the opening levels: the ad rules show an interstitial
// (its two flags as `ShowInterstitialAd` takes them).
engine::Event<bool, bool>& InterstitialRequested();
// Asks the ad rules whether an ad plays before a vehicle is taken; a listener sets the answer
// (left as it is when nobody answers).
engine::Event<bool&>& VehiclePickupAdsSwitchAsked();
// Asks the consent flow whether ads may be requested yet; a listener sets the answer
// (left as it is when nobody answers).
engine::Event<bool&>& AdsConsentAsked();

// ---------------------------------------------------------------- to the player and his guns

// A note for the run report that carries the player's state, health and position (what a
// settings screen or a scene helper did); `extra` adds fields.
engine::Event<const std::string&, const engine::Json&>& PlayerNoteRequested();
// Effect `index` of the effect pool at a place.
engine::Event<int, engine::Vector3, engine::Quaternion>& PooledEffectRequested();

}  // namespace GameSignals
