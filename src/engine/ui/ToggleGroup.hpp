#pragma once
// Radio behaviour for toggles that name this group: at most one is on.
#include "engine/Component.hpp"

#include <vector>

namespace engine {

class Toggle;

class ToggleGroup final : public Component {
    SKY_COMPONENT(ToggleGroup, Component)
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Turns the others off (with their notifications) once `t` turned on.
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
