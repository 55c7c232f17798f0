/*
 * Keeps a channel's listener list and calls it, testing each reference before use so that a freed
 * listener is skipped.
 */
#include "core/base/GameEvent.hpp"

#include "core/base/GameEventListener.hpp"

#include <algorithm>

SKY_DEFINE_RECORD(GameEvent) {}

void GameEvent::Raise() const {
    // A listener removed during the raise is still called from this copy; one added waits for the
    // next raise.
    const std::vector<engine::Ref<GameEventListener>> snapshot = listeners;
    for (const auto& l : snapshot)
        if (GameEventListener* listener = l.get()) listener->OnEventRaised();
}

void GameEvent::RegisterListener(GameEventListener* listener) const {
    // Duplicates are kept: registering twice means two responses per raise.
    if (listener) listeners.emplace_back(listener);
}

void GameEvent::UnRegisterListener(GameEventListener* listener) const {
    // One registration leaves per call; freed listeners are swept out on the way.
    auto it = std::find_if(listeners.begin(), listeners.end(), [&](const auto& r) { return r.get() == listener; });
    if (it != listeners.end()) listeners.erase(it);
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [](const auto& r) { return !r.get(); }),
                    listeners.end());
}
