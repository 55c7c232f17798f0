#pragma once
// Rich-text tags (<b>, <color=#ff0000>, <size=20>...) stay in a text's string; layout and
// tests read the string without them. Unknown tags and stray '<' are kept as text.
#include <functional>
#include <string>
#include <string_view>

namespace engine::RichText {

std::string Strip(std::string_view text);

// One known tag: its lower-case-insensitive name, what follows '=' (empty when none), and
// whether it closes ("</color>").
struct Tag {
    std::string_view name;
    std::string_view value;
    bool closing = false;
};
// Walks the text as runs of plain text and known tags, in order; what Strip keeps is exactly the
// text runs (a <br> tag stands for a line break there).
void Walk(std::string_view text, const std::function<void(std::string_view)>& onText,
          const std::function<void(const Tag&)>& onTag);
// Whether two names match ignoring case ("Color" is "color").
bool NameIs(std::string_view name, std::string_view lowerCase);

}  // namespace engine::RichText
