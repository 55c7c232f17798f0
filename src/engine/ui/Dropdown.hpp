#pragma once
// A choice from a list of options. Clicking opens the list (IsExpanded, drawn by the front end);
// SelectOption picks one and closes it. The caption shows the chosen option.
#include "engine/Event.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UiTypes.hpp"

#include <string>
#include <vector>

namespace engine {

class Image;
class Text;

class Dropdown final : public Selectable, public IPointerClickHandler {
    SKY_COMPONENT(Dropdown, Selectable)
public:
    std::vector<OptionData> options;
    // Read freely; write through SetValue or SetValueWithoutNotify.
    int value = 0;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    Event<int> onValueChanged;

    void Awake() override;
    void OnPointerClick(const PointerEventData& e) override;

    // Clamped to the options; notifies only when the value changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    void ClearOptions();
    void Show();
    void Hide();
    bool IsExpanded() const { return expanded_; }
    // The user picks option `index` from the open list.
    void SelectOption(int index);

private:
    void Set(int v, bool notify);
    bool expanded_ = false;
};

}  // namespace engine
