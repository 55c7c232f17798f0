/*
 * Splits a string into runs of plain text and known tags, and builds the tag-free string from
 * those runs. Walk scans left to right and hands its two callbacks views into the caller's string,
 * so these are good only while that string lives. Strip is a Walk whose callbacks append to one
 * output.
 */
#include "engine/ui/RichText.hpp"

#include <array>
#include <cctype>

namespace engine::RichText {
namespace {

constexpr std::array<std::string_view, 26> kTags = {
    "b", "i", "u", "s", "color", "size", "material", "quad", "alpha", "font", "mark", "sup", "sub",
    "sprite", "align", "cspace", "voffset", "nobr", "lowercase", "uppercase", "smallcaps", "indent",
    "line-height", "margin", "mspace", "br"};

bool Known(std::string_view name) {
    for (auto t : kTags)
        if (NameIs(name, t)) return true;
    return false;
}

}  // namespace

// Only `name` is folded, so `lowerCase` must already be in lower case.
bool NameIs(std::string_view name, std::string_view lowerCase) {
    if (name.size() != lowerCase.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != lowerCase[i]) return false;
    return true;
}

void Walk(std::string_view text, const std::function<void(std::string_view)>& onText,
          const std::function<void(const Tag&)>& onTag) {
    // runStart marks the first character not yet handed out; flush skips empty runs, so onText
    // gets at least one character.
    size_t i = 0, runStart = 0;
    auto flush = [&](size_t end) {
        if (end > runStart) onText(text.substr(runStart, end - runStart));
    };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        size_t close = text.find('>', i + 1);
        // Without a further '>' no tag can be complete; the last flush hands out the rest as text.
        if (close == std::string_view::npos) break;
        std::string_view inner = text.substr(i + 1, close - i - 1);
        Tag tag;
        tag.closing = !inner.empty() && inner[0] == '/';
        if (tag.closing) inner.remove_prefix(1);
        size_t end = 0;
        while (end < inner.size() && inner[end] != '=' && inner[end] != ' ') ++end;
        tag.name = inner.substr(0, end);
        if (tag.name.empty() || !Known(tag.name)) {
            // Stepping over the '<' alone lets a tag further in be found: "a<b<i>" gives the text
            // "a<b" and then the tag "i".
            ++i;  // a stray '<' stays in the text
            continue;
        }
        // "size=20" gives the value "20"; in "size =20" the space ends the name first and the
        // value stays empty.
        if (end < inner.size() && inner[end] == '=') tag.value = inner.substr(end + 1);
        flush(i);
        onTag(tag);
        i = close + 1;
        runStart = i;
    }
    flush(text.size());
}

std::string Strip(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Walk(
        text, [&](std::string_view run) { out.append(run); },
        [&](const Tag& tag) {
            if (!tag.closing && NameIs(tag.name, "br")) out.push_back('\n');
        });
    return out;
}

}  // namespace engine::RichText
