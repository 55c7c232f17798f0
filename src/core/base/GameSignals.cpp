#include "core/base/GameSignals.hpp"

namespace GameSignals {

// ---------------------------------------------------------------- to the game flow

// ---------------------------------------------------------------- to the missions and the HUD

// ---------------------------------------------------------------- to the city's people and vehicles

}  // namespace GameSignals
