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

}  // namespace GameSignals
