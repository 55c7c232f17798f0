/*
 * Keeps a chosen index in step with a list of options, its caption and an open flag. Clicks toggle
 * the flag, SelectOption closes the list and passes the index on, and both setters go through Set,
 * which clamps, stores, refreshes the caption and then notifies.
 */
#include "engine/ui/Dropdown.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(Dropdown) {
    r.Field("options", &Dropdown::options);
    r.Field("value", &Dropdown::value);
    r.Field("captionText", &Dropdown::captionText);
    r.Field("captionImage", &Dropdown::captionImage);
    r.Field("onValueChanged", &Dropdown::onValueChanged);
    r.Method("SetValue", &Dropdown::SetValue);
    r.Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify);
    r.Method("RefreshShownValue", &Dropdown::RefreshShownValue);
    r.Method("Show", &Dropdown::Show);
    r.Method("Hide", &Dropdown::Hide);
}

void Dropdown::Awake() {
    Selectable::Awake();
    int n = static_cast<int>(options.size());
    // A loaded index may not fit the list: 7 with three options becomes 2. Listeners are not told.
    value = n == 0 ? 0 : Mathf::Clamp(value, 0, n - 1);
    RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
    int n = static_cast<int>(options.size());
    int c = n == 0 ? 0 : Mathf::Clamp(v, 0, n - 1);
    // Compared after clamping, so asking for 9 when the last option, 2, is already chosen raises
    // no event. The caption is still redrawn, as the option's text may have been edited.
    if (c == value) {
        RefreshShownValue();
        return;
    }
    value = c;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value);
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::RefreshShownValue() {
    // Stays null for an empty list or a stale index, which blanks the caption and disables the
    // image.
    const OptionData* o = value >= 0 && value < static_cast<int>(options.size()) ? &options[value] : nullptr;
    if (Text* t = captionText.get()) t->text = o ? o->text : std::string();
    if (Image* i = captionImage.get()) {
        i->sprite = o ? o->image : std::string();
        i->SetEnabled(o && !o->image.empty());
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.emplace_back(t);
    // Options added to an empty list make index 0 valid, so the caption has to change although
    // value does not.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::Show() {
    if (IsInteractable() && !options.empty()) expanded_ = true;
}

void Dropdown::Hide() { expanded_ = false; }

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (expanded_)
        Hide();
    else
        Show();
}

void Dropdown::SelectOption(int index) {
    if (!expanded_ || index < 0 || index >= static_cast<int>(options.size())) {
        Log::Warning(this, "dropdown: no open option " + std::to_string(index));
        return;
    }
    // Closed before the value is set, so a listener sees the list shut and may open it again.
    Hide();
    SetValue(index);
}

}  // namespace engine
