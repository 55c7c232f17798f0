#include "core/base/GameSignals.hpp"

namespace GameSignals {

// ---------------------------------------------------------------- to the game flow

// ---------------------------------------------------------------- to the missions and the HUD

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

// ---------------------------------------------------------------- to the ads and online services

engine::Event<bool, bool>& InterstitialRequested() {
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
