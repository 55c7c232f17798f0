#pragma once
// An event channel kept in a data asset: listeners join while they are enabled.
// The asset is shared and lives for the whole run; only its listener list changes.
#include "engine/Reflect.hpp"

#include <vector>

class GameEventListener;

struct GameEvent {
    SKY_RECORD(GameEvent)
public:
    // Calls every registered listener's response in list order. Works on a snapshot:
    // listeners may register or unregister (themselves included) while it runs.
    void Raise() const;
    void RegisterListener(GameEventListener* listener) const;
    void UnRegisterListener(GameEventListener* listener) const;
    size_t ListenerCount() const { return listeners.size(); }

private:
    mutable std::vector<engine::Ref<GameEventListener>> listeners;
};
