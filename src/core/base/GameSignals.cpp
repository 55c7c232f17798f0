#include "core/base/GameSignals.hpp"

namespace GameSignals {

// ---------------------------------------------------------------- to the game flow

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
engine::Event<const std::string&, const engine::Vector3&, const engine::Color&>& DamageTextRequested() {
    static engine::Event<const std::string&, const engine::Vector3&, const engine::Color&> e;
    return e;
}
engine::Event<const char*&>& ShownPanelNameAsked() { static engine::Event<const char*&> e; return e; }
engine::Event<bool&>& TaskStartsWithCutSceneAsked() { static engine::Event<bool&> e; return e; }

// ---------------------------------------------------------------- to the city's people and vehicles

}  // namespace GameSignals
