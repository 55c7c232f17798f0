/*
 * Checks a web link against the caller's list and starts the desktop's opener on it. Open first
 * asks IsAllowed, which cuts the link down to a lower-case scheme and host and looks for exactly
 * that text among the entries. A refused link is logged and ends there, before the opener is
 * chosen. Nothing is kept between calls.
 */
#include "engine/Links.hpp"

#include "engine/Desktop.hpp"
#include "engine/Log.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine::Links {

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "scheme://host" of the link, lower case; empty when it has no plain host.
std::string Origin(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return {};
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return {};
    const size_t start = colon + 3;
    const size_t end = url.find_first_of("/?#", start);
    const std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authority.empty() || authority.find('@') != std::string::npos) return {};
    const std::string host = authority.substr(0, authority.find(':'));
    if (host.empty()) return {};
    return Lower(url.substr(0, colon)) + "://" + Lower(host);
}
}  // namespace

bool IsAllowed(const std::string& url, const AllowList& allowed) {
    const std::string origin = Origin(url);
    if (origin.empty()) return false;
    for (const std::string& entry : allowed)
        if (Lower(entry) == origin) return true;
    return false;
}

bool Open(const std::string& url, const AllowList& allowed) {
    if (!IsAllowed(url, allowed)) {
        Log::Warning("not opening a link whose site is not on the allow-list: " + url);
        return false;
    }
    const char* env = std::getenv("SKYLINE_LINK_OPENER");
    // A variable that is set but empty counts as unset.
    const std::string opener = env && *env ? env : "xdg-open";
    if (!Desktop::Spawn({opener, url})) {
        Log::Warning("could not start " + opener + " to open " + url);
        return false;
    }
    Log::Info("opened " + url);
    return true;
}

}  // namespace engine::Links
