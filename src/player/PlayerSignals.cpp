// Notes the core floor asks for carry the player's state, health and position.
#include "core/base/GameSignals.hpp"
#include "player/PlayerReport.hpp"

namespace {
const bool connected = [] {
    GameSignals::PlayerNoteRequested().AddListener(
        [](const std::string& what, const engine::Json& extra) { PlayerReport::Note(what, extra); });
    return true;
}();
}  // namespace
