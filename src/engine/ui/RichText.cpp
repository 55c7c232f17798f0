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
        if (t.size() == name.size()) {
            bool same = true;
            for (size_t i = 0; i < t.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(name[i])) == t[i];
            if (same) return true;
        }
    return false;
}

}  // namespace

std::string Strip(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '<') {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        std::string_view inner = text.substr(i + 1, close - i - 1);
        bool closing = !inner.empty() && inner[0] == '/';
        if (closing) inner.remove_prefix(1);
        size_t end = 0;
        while (end < inner.size() && inner[end] != '=' && inner[end] != ' ') ++end;
        std::string_view name = inner.substr(0, end);
        if (!name.empty() && Known(name)) {
            if (!closing && name.size() == 2 && std::tolower(static_cast<unsigned char>(name[0])) == 'b' &&
                std::tolower(static_cast<unsigned char>(name[1])) == 'r')
                out.push_back('\n');
            i = close + 1;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

}  // namespace engine::RichText
