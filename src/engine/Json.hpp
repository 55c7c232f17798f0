#pragma once
// JSON for data files, reports and web bodies.
#include <nlohmann/json.hpp>

#include <string_view>

namespace engine {
using Json = nlohmann::json;

// Parses a data file's text to the value `Json::parse(text, nullptr, true, true)` gives (comments
// allowed), numbers of the same kinds to the bit, and throws its errors. The plain form that data
// files are written in (ASCII strings, no comments) is read directly, in under half the
// instructions; anything else is handed to the library, which also words every error.
Json ParseJsonText(std::string_view text);
}  // namespace engine
