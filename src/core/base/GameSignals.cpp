/*
 * Holds the signals as functions that each own one static event and return it by reference, so a
 * raiser and a receiver calling the same function meet at the same object. The event is built on
 * the first call, whichever side makes it, and C++ guarantees that this happens once. Arguments
 * carry the data: plain values and const references go to the receivers, while a non-const
 * reference lets a receiver write an answer that the raiser reads once Invoke returns.
 */
#include "core/base/GameSignals.hpp"

namespace GameSignals {

// ---------------------------------------------------------------- to the game flow

engine::Event<const engine::GameObject*>& RestartRequested() {
    // Static storage keeps the returned reference valid from the first call until static
    // destruction at exit.
    static engine::Event<const engine::GameObject*> e;
    return e;
}
engine::Event<bool>& ShootingModeRequested() { static engine::Event<bool> e; return e; }
engine::Event<bool>& SwimmingModeRequested() { static engine::Event<bool> e; return e; }
engine::Event<>& FlyingModeOffRequested() { static engine::Event<> e; return e; }
engine::Event<>& CallHangUpRequested() { static engine::Event<> e; return e; }
engine::Event<>& StuntLevelStartRequested() { static engine::Event<> e; return e; }
engine::Event<>& WebThrowRequested() { static engine::Event<> e; return e; }
engine::Event<>& AdsOnVehiclePickupToggleRequested() { static engine::Event<> e; return e; }
engine::Event<bool>& PopulationCapsRequested() { static engine::Event<bool> e; return e; }
engine::Event<>& LevelPassed() { static engine::Event<> e; return e; }
engine::Event<int>& PostProcessingVolumeRequested() { static engine::Event<int> e; return e; }
// The bool is both default and result, so the asker must set it before raising. If it passes false
// and nobody writes, it reads false; with several receivers the last write stands.
engine::Event<bool&>& AirplaneModeAsked() { static engine::Event<bool&> e; return e; }
engine::Event<>& CallAcceptRequested() { static engine::Event<> e; return e; }
engine::Event<>& CallRejectRequested() { static engine::Event<> e; return e; }
// 64 bits leave room for long codes: 9000000000 fits here but not in a 32-bit int. As a number,
// 0012 and 12 are the same code.
engine::Event<int64_t>& CheatCodeDialled() { static engine::Event<int64_t> e; return e; }
engine::Event<bool>& AirplaneModeSet() { static engine::Event<bool> e; return e; }

engine::Event<>& LoadingScreenSkipRequested() {
    static engine::Event<> e;
    return e;
}

// Quitting from the keyboard or a controller.

// ---------------------------------------------------------------- to the missions and the HUD
engine::Event<>& ControlsPanelToggleRequested() { static engine::Event<> e; return e; }
engine::Event<>& ControlPanelsOffRequested() { static engine::Event<> e; return e; }
engine::Event<const engine::Color&>& ThrowWebButtonColorRequested() {
    static engine::Event<const engine::Color&> e;
    return e;
}
engine::Event<>& MobileTakenOutOfPocket() { static engine::Event<> e; return e; }
engine::Event<>& MobilePutBackInPocket() { static engine::Event<> e; return e; }
engine::Event<>& LevelFailedByDeath() { static engine::Event<> e; return e; }
engine::Event<bool>& MapInteractionRequested() { static engine::Event<bool> e; return e; }
engine::Event<bool>& FlyingWeaponsShowRequested() { static engine::Event<bool> e; return e; }
// The string, position and colour are borrowed and may be the raiser's temporaries, so a receiver
// that needs them after its handler returns must copy them.
engine::Event<const std::string&, const engine::Vector3&, const engine::Color&>& DamageTextRequested() {
    static engine::Event<const std::string&, const engine::Vector3&, const engine::Color&> e;
    return e;
}
// The receiver replaces the pointer, not the characters, so the text must outlive the handler. A
// string literal does; the buffer of a local std::string does not.
engine::Event<const char*&>& ShownPanelNameAsked() { static engine::Event<const char*&> e; return e; }
engine::Event<bool&>& TaskStartsWithCutSceneAsked() { static engine::Event<bool&> e; return e; }

// ---------------------------------------------------------------- to the city's people and vehicles

engine::Event<VehicleScriptsContainer*>& BikeKnockedOver() {
    static engine::Event<VehicleScriptsContainer*> e;
    return e;
}
engine::Event<VehicleScriptsContainer*, float, bool, engine::GameObject*, engine::Vector3>& VehicleStruck() {
    static engine::Event<VehicleScriptsContainer*, float, bool, engine::GameObject*, engine::Vector3> e;
    return e;
}
engine::Event<float>& PlayerSpeedReported() { static engine::Event<float> e; return e; }
engine::Event<>& CharacterChangeChosen() { static engine::Event<> e; return e; }
engine::Event<AICharacterScriptsContainer*>& EnemyShotFired() {
    static engine::Event<AICharacterScriptsContainer*> e;
    return e;
}
engine::Event<AICharacterScriptsContainer*>& EnemyPatrolResumed() {
    static engine::Event<AICharacterScriptsContainer*> e;
    return e;
}
engine::Event<const engine::GameObject*, std::optional<float>&>& DistanceFromPlayerAsked() {
    // The optional keeps a reading of 0 apart from no reading. An asker that reuses its variable
    // must reset it first, or an old value passes for a new answer.
    static engine::Event<const engine::GameObject*, std::optional<float>&> e;
    return e;
}
engine::Event<>& RadioOffRequested() { static engine::Event<> e; return e; }
engine::Event<AICharacterScriptsContainer*>& RiddenGadgetReleased() {
    static engine::Event<AICharacterScriptsContainer*> e;
    return e;
}

// ---------------------------------------------------------------- to the ads and online services

engine::Event<bool, bool>& InterstitialRequested() {
    // Both flags are bool, so the compiler cannot catch a swapped pair; their order is the only
    // thing that tells them apart.
    static engine::Event<bool, bool> e;
    return e;
}
engine::Event<bool&>& VehiclePickupAdsSwitchAsked() {
    static engine::Event<bool&> e;
    return e;
}
engine::Event<bool&>& AdsConsentAsked() {
    static engine::Event<bool&> e;
    return e;
}

// ---------------------------------------------------------------- to the player and his guns

engine::Event<const std::string&, const engine::Json&>& PlayerNoteRequested() {
    static engine::Event<const std::string&, const engine::Json&> e;
    return e;
}
engine::Event<int, engine::Vector3, engine::Quaternion>& PooledEffectRequested() {
    static engine::Event<int, engine::Vector3, engine::Quaternion> e;
    return e;
}

}  // namespace GameSignals
