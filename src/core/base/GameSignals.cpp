#include "core/base/GameSignals.hpp"

namespace GameSignals {

// ---------------------------------------------------------------- to the game flow

engine::Event<const engine::GameObject*>& RestartRequested() {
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
engine::Event<bool&>& AirplaneModeAsked() { static engine::Event<bool&> e; return e; }

// ---------------------------------------------------------------- to the missions and the HUD

// ---------------------------------------------------------------- to the city's people and vehicles

}  // namespace GameSignals
