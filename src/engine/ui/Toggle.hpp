#pragma once
// An on/off switch. Its `graphic` (the check mark) is enabled while it is on.
#include "engine/Event.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class ToggleGroup;

class Toggle final : public Selectable, public IPointerClickHandler {
    SKY_COMPONENT(Toggle, Selectable)
public:
    bool isOn = false;
    Ref<Graphic> graphic;
    Ref<ToggleGroup> group;
    Event<bool> onValueChanged;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& e) override;

    // Notifies when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void SetGroup(ToggleGroup* g);

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify, bool byGroup = false);
    void UpdateGraphic();
};

}  // namespace engine
