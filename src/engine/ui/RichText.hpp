#pragma once
// Rich-text tags (<b>, <color=#ff0000>, <size=20>...) stay in a text's string; layout and
// tests read the string without them. Unknown tags and stray '<' are kept as text.
#include <string>
#include <string_view>

namespace engine::RichText {

std::string Strip(std::string_view text);

}  // namespace engine::RichText
