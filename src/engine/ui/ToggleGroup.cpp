/*
 * Holds the registered toggles and switches off the rest when one turns on. Toggle::Set calls
 * NotifyToggleOn, which calls Set on the others with byGroup true, so allowSwitchOff cannot block
 * them; turning off does not notify the group again.
 */
#include "engine/ui/ToggleGroup.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/Toggle.hpp"

#include <algorithm>

namespace engine {

SKY_DEFINE_COMPONENT(ToggleGroup) { r.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

void ToggleGroup::RegisterToggle(Toggle* t) {
    if (!t) return;
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.push_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Entries whose toggle no longer exists are dropped in the same pass.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [&](const Ref<Toggle>& r) { return !r.get() || r.get() == t; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
    // A callback may register or unregister toggles, which would invalidate iterators into
    // toggles_, so the loop walks a copy.
    auto snapshot = toggles_;
    for (auto& r : snapshot) {
        Toggle* t = r.get();
        if (t && t != on && t->isOn) t->Set(false, sendCallback, true);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
    for (auto& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn && t->isActiveAndEnabled()) return t;
    return nullptr;
}

// Works even when allowSwitchOff is false, since byGroup skips that check.
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    auto snapshot = toggles_;
    for (auto& r : snapshot)
        if (Toggle* t = r.get()) t->Set(false, sendCallback, true);
}

}  // namespace engine
