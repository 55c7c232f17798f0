#pragma once
// A one-line text entry. A click focuses it; front ends (and tests) type into the focused field
// with AppendText and Backspace; characters its content type refuses are dropped.
#include "engine/Event.hpp"
#include "engine/ui/Selectable.hpp"

#include <string>

namespace engine {

class Text;

class InputField final : public Selectable, public IPointerClickHandler {
    SKY_COMPONENT(InputField, Selectable)
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

    // Read freely; write through SetText or SetTextWithoutNotify.
    std::string text;
    int characterLimit = 0;  // 0: no limit
    ContentType contentType = ContentType::Standard;
    bool readOnly = false;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;  // shown while the text is empty
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& e) override;

    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends editing: raises onEndEdit when it was focused.
    void DeactivateInputField();
    // Typed characters (UTF-8 passes through for standard fields).
    void AppendText(const std::string& typed);
    void Backspace();
    // The text filtered by the content type and cut to the limit.
    std::string Validate(const std::string& candidate) const;

    static InputField* Focused();

private:
    void Set(const std::string& value, bool notify);
    void UpdateLabel();
    bool focused_ = false;
};

}  // namespace engine
