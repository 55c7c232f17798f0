#pragma once
// The argument of calls by name: messages, delayed calls, clip events, buttons.
#include "engine/Math.hpp"

#include <optional>
#include <string>
#include <variant>

namespace engine {

class Object;

using Value = std::variant<std::monostate, bool, int, float, std::string, Vector3, Object*>;

inline bool HasValue(const Value& v) { return !std::holds_alternative<std::monostate>(v); }

// Conversions used when a call by name hands its argument to a typed parameter. A float
// becomes an int by truncation only when it fits one; NaN, infinities and floats past
// int's range convert to nothing, so the call is refused rather than given garbage.
std::optional<int> ValueToInt(const Value& v);
std::optional<float> ValueToFloat(const Value& v);
std::optional<bool> ValueToBool(const Value& v);
std::optional<std::string> ValueToString(const Value& v);
std::string ValueDescription(const Value& v);

}  // namespace engine
