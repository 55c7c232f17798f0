/*
 * Turns pointer events into a pressed and a hovered flag, derives one state from them and from
 * interactability, and writes that state's colour into the target graphic's tint. The handlers and
 * SetInteractable call ApplyTint themselves. A direct write to a field, or a change in a canvas
 * group, shows only at the next ApplyTint. Enabled objects are also kept in a shared list of raw
 * pointers.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/CanvasGroup.hpp"

#include <algorithm>
#include <vector>

namespace engine {

SKY_DEFINE_COMPONENT(Selectable) {
    RegisterEnum<Selectable::Transition>({{"None", Selectable::Transition::None},
                                          {"ColorTint", Selectable::Transition::ColorTint}});
    RegisterEnum<Selectable::SelectionState>({{"Normal", Selectable::SelectionState::Normal},
                                              {"Highlighted", Selectable::SelectionState::Highlighted},
                                              {"Pressed", Selectable::SelectionState::Pressed},
                                              {"Selected", Selectable::SelectionState::Selected},
                                              {"Disabled", Selectable::SelectionState::Disabled}});
    r.Field("interactable", &Selectable::interactable);
    r.Field("transition", &Selectable::transition);
    r.Field("colors", &Selectable::colors);
    r.Field("targetGraphic", &Selectable::targetGraphic);
    r.Method("SetInteractable", &Selectable::SetInteractable);
}

namespace {
// A local static is built on first use, so the list does not depend on the order in which source
// files initialise their globals.
std::vector<Selectable*>& EnabledList() {
    static std::vector<Selectable*> list;
    return list;
}
void Unlist(Selectable* s) {
    auto& list = EnabledList();
    if (auto it = std::find(list.begin(), list.end(), s); it != list.end()) list.erase(it);
}
}  // namespace

// This is the live list: enabling or disabling a selectable while looping over it invalidates the
// loop's iterators.
const std::vector<Selectable*>& Selectable::Enabled() { return EnabledList(); }

Selectable::Selectable() { UI::EnsureInstalled(); }
// Removes the raw pointer even if OnDisable did not run first; otherwise the list would keep a
// dangling entry.
Selectable::~Selectable() { Unlist(this); }

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // Removing first keeps one entry per object if this runs twice; a re-enabled object goes to
    // the end.
    Unlist(this);
    EnabledList().push_back(this);
    ApplyTint();
}

void Selectable::OnDisable() {
    Unlist(this);
    // The flags are dropped so that a control enabled again does not come back pressed or
    // highlighted.
    pressed_ = false;
    hovered_ = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(gameObject());
}

void Selectable::SetInteractable(bool value) {
    interactable = value;
    ApplyTint();
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order sets the priority: Disabled hides both flags, and Pressed wins over Highlighted
    // while the pointer is down on the control.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::CurrentColor() const {
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    // The multiplier acts before the clamp and on alpha too: 0.8 with a multiplier of 2 ends at 1.
    float m = colors.colorMultiplier;
    return {Mathf::Clamp01(c.r * m), Mathf::Clamp01(c.g * m), Mathf::Clamp01(c.b * m), Mathf::Clamp01(c.a * m)};
}

void Selectable::ApplyTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // Transition None writes white, which replaces a tint left from ColorTint.
    g->tint = transition == Transition::ColorTint ? CurrentColor() : Color::white();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    // A press on a control that is not interactable is not remembered, so enabling it during the
    // hold does not make it pressed.
    pressed_ = IsInteractable();
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    // Hover is recorded even when not interactable, so the highlight can appear once the control
    // is allowed again under a resting pointer.
    hovered_ = true;
    ApplyTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    hovered_ = false;
    ApplyTint();
}

}  // namespace engine
