/*
 * Converts the loosely typed argument of a call by name to the type a parameter wants, or to
 * nothing when the held type does not suit. Each conversion tests the accepted alternatives in
 * turn and leaves the value as it is. ValueDescription is separate: it has a text for every
 * alternative, for messages.
 */
#include "engine/Value.hpp"

#include "engine/GameObject.hpp"

namespace engine {

std::optional<int> ValueToInt(const Value& v) {
    if (auto p = std::get_if<int>(&v)) return *p;
    if (auto p = std::get_if<float>(&v)) {
        // Truncation is defined only inside int's range; both bounds are exact in float.
        if (!(*p >= -2147483648.f && *p < 2147483648.f)) return std::nullopt;
        return static_cast<int>(*p);
    }
    if (auto p = std::get_if<bool>(&v)) return *p ? 1 : 0;
    return std::nullopt;
}

std::optional<float> ValueToFloat(const Value& v) {
    if (auto p = std::get_if<float>(&v)) return *p;
    // Large ints round to the nearest float: 16777217 becomes 16777216.
    if (auto p = std::get_if<int>(&v)) return static_cast<float>(*p);
    return std::nullopt;
}

std::optional<bool> ValueToBool(const Value& v) {
    if (auto p = std::get_if<bool>(&v)) return *p;
    // Ints count as true unless 0; floats and strings are refused.
    if (auto p = std::get_if<int>(&v)) return *p != 0;
    return std::nullopt;
}

std::optional<std::string> ValueToString(const Value& v) {
    if (auto p = std::get_if<std::string>(&v)) return *p;
    return std::nullopt;
}

std::string ValueDescription(const Value& v) {
    // One overload per alternative of Value: std::visit needs a match for each at compile time.
    struct V {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return std::to_string(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const Vector3& p) const {
            return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
        }
        std::string operator()(Object* o) const {
            // An Object pointer can be held and still be null, which differs from holding nothing.
            if (!o) return "null";
            if (auto* g = dynamic_cast<GameObject*>(o)) return "object " + g->name;
            if (auto* c = dynamic_cast<Component*>(o)) return "component " + c->GetType().name;
            return "object";
        }
    };
    return std::visit(V{}, v);
}

}  // namespace engine
