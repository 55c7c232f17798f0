/*
 * Keeps an on/off state in step with a graphic and a group. Clicks, both setters and the group's
 * own switch-offs go through Set, which may refuse the change, and otherwise stores it, updates
 * the graphic, tells the group and last invokes the event. Group membership follows the enabled
 * state.
 */
#include "engine/ui/Toggle.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/ToggleGroup.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Toggle) {
    r.Field("isOn", &Toggle::isOn);
    r.Field("graphic", &Toggle::graphic);
    r.Field("group", &Toggle::group);
    r.Field("onValueChanged", &Toggle::onValueChanged);
    r.Method("SetIsOn", &Toggle::SetIsOn);
    r.Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

void Toggle::Awake() {
    Selectable::Awake();
    UpdateGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group.get()) {
        g->RegisterToggle(this);
        // A toggle that arrives already on wins over the others, which go off without callbacks.
        if (isOn) g->NotifyToggleOn(this, false);
    }
    UpdateGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::SetGroup(ToggleGroup* g) {
    // The old group is left even while disabled; the new one is joined now only if enabled,
    // otherwise by OnEnable.
    if (ToggleGroup* old = group.get()) old->UnregisterToggle(this);
    group = g;
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn) g->NotifyToggleOn(this, false);
    }
}

void Toggle::Set(bool value, bool notify, bool byGroup) {
    ToggleGroup* g = group.get();
    bool inGroup = g && isActiveAndEnabled();
    // The one on in a group without switch-off stays on, unless the group turns it off.
    if (!value && isOn && inGroup && !byGroup && !g->allowSwitchOff) return;
    if (value == isOn) return;
    // Stored before the group is told, so callbacks of the toggles it turns off already see this
    // one on.
    isOn = value;
    UpdateGraphic();
    if (isOn && inGroup) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn);
}

void Toggle::UpdateGraphic() {
    if (Graphic* gr = graphic.get()) gr->SetEnabled(isOn);
}

}  // namespace engine
