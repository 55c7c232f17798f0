#pragma once
// What the cross-promotion panels share: the store-link allow-list, the bounded downloads of
// their documents and pictures, and the list numbers. Links, names and pictures come from the
// network, so a link is opened only when it is https on an allowed store host, and every copy
// into a panel's arrays stops at the shorter of the two.
#include "engine/Json.hpp"
#include "engine/Object.hpp"
#include "engine/Web.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class Texture2D;
}  // namespace engine

enum class CustomPrmotionalListNo { ListNo1 = 0, ListNo2 = 1 };

namespace CrossPromotion {

// The store pages ("https://host") a promoted game's link may point at.
const std::vector<std::string>& AllowedStoreHosts();
// https and an allowed host (exactly, case aside).
bool IsAllowedStoreLink(const std::string& url);
// Opens the link through the platform when it is allowed; false (and a log line) otherwise.
bool OpenStoreLink(const std::string& url);

// Where the scene's relative addresses ("list1/links.json") point: the list server's address
// ("http://127.0.0.1:8096"), from --promotions. Empty: relative addresses go nowhere.
void SetAddress(const std::string& address);
const std::string& Address();
// A full address as it is; a relative one under Address(); empty when there is nothing to fetch.
std::string Resolve(const std::string& url);

// Fetches a document (64 KB at most; `url` full or relative, see Resolve) when the device has a
// network; `done` gets the parsed object, or null with the reason logged. Plain http only from
// this machine.
void FetchDocument(const std::string& url, std::function<void(const engine::Json*)> done);
// Fetches a picture (4 MB at most) and decodes it; `done` gets the picture's registered name, or
// empty with the reason logged.
void FetchPicture(const std::string& url, std::function<void(const std::string&)> done);
// A member as text: empty when missing or not text (a missing member empties its target).
std::string Text(const engine::Json& doc, const char* key);
// Shows image element `index` and hides the others.
void ShowOnly(const std::vector<engine::Ref<engine::Image>>& images, int index);
// Whether the platform reports a network.
bool Reachable();

}  // namespace CrossPromotion
