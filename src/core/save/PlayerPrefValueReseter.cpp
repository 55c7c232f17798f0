/*
 * Removes the key named in its reflected field from the global store on enabling, unless that name
 * is empty.
 */
#include "core/save/PlayerPrefValueReseter.hpp"

#include "engine/PrefStore.hpp"

SKY_DEFINE_COMPONENT(PlayerPrefValueReseter) {
    r.Field("playerPrefsKeyToReset", &PlayerPrefValueReseter::playerPrefsKeyToReset);
}

void PlayerPrefValueReseter::OnEnable() {
    if (!playerPrefsKeyToReset.empty()) engine::PrefStore::Global().DeleteKey(playerPrefsKeyToReset);
}
