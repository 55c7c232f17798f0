#pragma once
// Opening a web link with the desktop's opener (xdg-open, or $SKYLINE_LINK_OPENER), started
// with an argument vector and never through a shell, and only for links whose scheme and host
// are on the caller's allow-list.
#include <string>
#include <vector>

namespace engine::Links {

// "scheme://host" entries, such as "https://store.example.com"; compared without case.
using AllowList = std::vector<std::string>;

// Whether the link's scheme and host (exactly) are on the list. Links with user names,
// blanks or control characters never are.
bool IsAllowed(const std::string& url, const AllowList& allowed);
// Starts the opener on the link without waiting for it; false (with a warning) when the link
// is not allowed or the opener could not start.
bool Open(const std::string& url, const AllowList& allowed);

}  // namespace engine::Links
