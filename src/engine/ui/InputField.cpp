/*
 * Holds one line of text and filters every change to it before it is stored. SetText, AppendText
 * and Backspace all lead to Set, which runs Validate, refreshes the label and then raises
 * onValueChanged. Typing works only while the field has the focus, which a click gives and which
 * moves from field to field through one shared reference. Losing the focus, also by being
 * disabled, raises onEndEdit.
 */
#include "engine/ui/InputField.hpp"

#include "engine/Reflect.hpp"
#include "engine/ui/Text.hpp"

#include <cctype>

namespace engine {

SKY_DEFINE_COMPONENT(InputField) {
    RegisterEnum<InputField::ContentType>({{"Standard", InputField::ContentType::Standard},
                                           {"IntegerNumber", InputField::ContentType::IntegerNumber},
                                           {"DecimalNumber", InputField::ContentType::DecimalNumber},
                                           {"Alphanumeric", InputField::ContentType::Alphanumeric},
                                           {"Name", InputField::ContentType::Name},
                                           {"EmailAddress", InputField::ContentType::EmailAddress},
                                           {"Password", InputField::ContentType::Password},
                                           {"Pin", InputField::ContentType::Pin}});
    r.Field("text", &InputField::text);
    r.Field("characterLimit", &InputField::characterLimit);
    r.Field("contentType", &InputField::contentType);
    r.Field("readOnly", &InputField::readOnly);
    r.Field("textComponent", &InputField::textComponent);
    r.Field("placeholder", &InputField::placeholder);
    r.Field("onValueChanged", &InputField::onValueChanged);
    r.Field("onEndEdit", &InputField::onEndEdit);
    r.Method("SetText", &InputField::SetText);
    r.Method("ActivateInputField", &InputField::ActivateInputField);
    r.Method("DeactivateInputField", &InputField::DeactivateInputField);
}

namespace {
// The field's own focused_ flag mirrors this reference, so ActivateInputField and
// DeactivateInputField change both together.
Ref<InputField> gFocused;
}

InputField* InputField::Focused() { return gFocused.get(); }

void InputField::Awake() {
    Selectable::Awake();
    // Text set before this point passes the same filter as typed text, but raises no event.
    text = Validate(text);
    UpdateLabel();
}

void InputField::OnDisable() {
    // Editing ends before the base class handles the disabling, so listeners still get onEndEdit
    // with the last text.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::ActivateInputField() {
    if (!IsInteractable() || readOnly) return;
    // The previous field finishes first, so its onEndEdit runs before this one counts as focused.
    if (InputField* other = gFocused.get(); other && other != this) other->DeactivateInputField();
    focused_ = true;
    gFocused = this;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a handler that calls this method again returns at once instead
    // of raising onEndEdit twice.
    focused_ = false;
    if (gFocused.get() == this) gFocused.Reset();
    onEndEdit.Invoke(text);
}

std::string InputField::Validate(const std::string& candidate) const {
    std::string out;
    out.reserve(candidate.size());
    for (char ch : candidate) {
        // The cctype functions are undefined for negative values, which a plain char can hold for
        // bytes above 0x7F.
        unsigned char c = static_cast<unsigned char>(ch);
        bool ok = true;
        switch (contentType) {
            case ContentType::Standard:
            case ContentType::Password: ok = c >= 0x20; break;
            case ContentType::Pin: ok = std::isdigit(c) != 0; break;
            case ContentType::IntegerNumber:
                // A minus is taken only while nothing has been kept yet: "-5" stays, "1-2" becomes
                // "12".
                ok = std::isdigit(c) || (c == '-' && out.empty());
                break;
            case ContentType::DecimalNumber:
                // One separator at most, point or comma: "1.2.3" becomes "1.23".
                ok = std::isdigit(c) || (c == '-' && out.empty()) ||
                     ((c == '.' || c == ',') && out.find_first_of(".,") == std::string::npos);
                break;
            case ContentType::Alphanumeric: ok = std::isalnum(c) != 0; break;
            case ContentType::Name: ok = std::isalpha(c) || c == ' ' || c == '\'' || c == '-'; break;
            case ContentType::EmailAddress:
                ok = std::isalnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(ch) != std::string_view::npos;
                break;
        }
        if (!ok) continue;
        // Only kept characters use up the limit: a Pin field limited to 4 turns "1a2b3c45" into
        // "1234".
        if (characterLimit > 0 && static_cast<int>(out.size()) >= characterLimit) break;
        out.push_back(ch);
    }
    return out;
}

void InputField::Set(const std::string& value, bool notify) {
    std::string v = Validate(value);
    // The filtered value is compared, so input that was refused entirely raises no event. The
    // label is still refreshed, since it may not show the current text yet.
    if (v == text) {
        UpdateLabel();
        return;
    }
    text = std::move(v);
    UpdateLabel();
    if (notify) onValueChanged.Invoke(text);
}

void InputField::SetText(const std::string& value) { Set(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Set(value, false); }

void InputField::AppendText(const std::string& typed) {
    if (!focused_ || readOnly) return;
    // The joined string is filtered as a whole, because the rules for the sign, the separator and
    // the limit depend on what is already there.
    Set(text + typed, true);
}

void InputField::Backspace() {
    if (!focused_ || readOnly || text.empty()) return;
    std::string v = text;
    // Drop a whole UTF-8 sequence.
    size_t i = v.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(v[i]) & 0xC0) == 0x80) --i;
    // The index now stands on the lead byte, having stepped back over continuation bytes
    // (10xxxxxx). For the bytes 61 C3 A9 it goes from 2 to 1, and 61 remains.
    v.erase(i);
    Set(v, true);
}

void InputField::UpdateLabel() {
    // Both references are optional. For the masked types the label gets only asterisks, and the
    // real characters stay in the text field.
    if (Text* t = textComponent.get())
        t->text = contentType == ContentType::Password || contentType == ContentType::Pin
                      ? std::string(text.size(), '*')
                      : text;
    if (Graphic* p = placeholder.get()) p->SetEnabled(text.empty());
}

}  // namespace engine
