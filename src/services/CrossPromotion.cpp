/*
 * Downloads promotion documents and pictures and opens store links on behalf of the promotion
 * panels. Both fetches put the address through Resolve and Fetchable, cap its size and time, and
 * report through `done`, with null or an empty name for failure. Documents are parsed and handed
 * over directly, while pictures are decoded on a worker and then registered on the main thread.
 * Store links take a separate path through the host list. The shared state is the server address,
 * which must be set before relative addresses resolve, and the picture counter.
 */
#include "services/CrossPromotion.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Links.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Network.hpp"
#include "engine/Report.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Image.hpp"

#include <algorithm>
#include <atomic>

namespace CrossPromotion {

// The store pages a promotion may lead to, as "scheme://host".
const engine::Links::AllowList& AllowedStoreHosts() {
    // Scheme and host are one entry, so the same host over plain http does not match.
    static const engine::Links::AllowList hosts = {"https://play.google.com", "https://apps.apple.com",
                                                   "https://www.amazon.com"};
    return hosts;
}

bool IsAllowedStoreLink(const std::string& url) { return engine::Links::IsAllowed(url, AllowedStoreHosts()); }

bool OpenStoreLink(const std::string& url) {
    if (!IsAllowedStoreLink(url)) {
        // The refused text may come from a downloaded document and have any length, so 200
        // characters of it are enough for the log.
        engine::Log::Warning("cross-promotion: a link that is not a store page is not opened: " + url.substr(0, 200));
        engine::Report::Note("store link not opened", {{"url", url.substr(0, 200)}});
        return false;
    }
    // Open gets the same list, and its own result decides what is reported: an allowed link can
    // still fail to open.
    const bool opened = engine::Links::Open(url, AllowedStoreHosts());
    engine::Report::Note(opened ? "store link opened" : "store link not opened", {{"url", url}});
    return opened;
}

bool Reachable() {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}

namespace {
bool Fetchable(const std::string& url) { return engine::Web::IsHttps(url) || (url.rfind("http://", 0) == 0 && engine::Web::IsLoopback(url)); }
std::string& ServerAddress() {
    static std::string address;
    return address;
}
}  // namespace

void SetAddress(const std::string& address) {
    // Trailing slashes go because Resolve adds its own: an address ending in "//" would otherwise
    // give three in a row.
    std::string a = address;
    while (!a.empty() && a.back() == '/') a.pop_back();
    ServerAddress() = a;
}

const std::string& Address() { return ServerAddress(); }

std::string Resolve(const std::string& url) {
    // Anything with a scheme passes unchanged, whatever the scheme; refusing the wrong ones is
    // left to Fetchable.
    if (url.empty() || url.find("://") != std::string::npos) return url;
    // A relative address never climbs out of the list server's folder.
    if (ServerAddress().empty() || url.find("..") != std::string::npos) return {};
    // "list1/links.json" and "/list1/links.json" give the same result, with one slash after the
    // server address.
    return ServerAddress() + "/" + (url.front() == '/' ? url.substr(1) : url);
}

void FetchDocument(const std::string& relative, std::function<void(const engine::Json*)> done) {
    const std::string url = Resolve(relative);
    if (url.empty()) {
        AmbrelDebugExtensions::Log("cross-promotion: no list server for " + relative);
        return done(nullptr);
    }
    if (!Fetchable(url)) {
        AmbrelDebugExtensions::Log("cross-promotion: " + url + " is not https");
        return done(nullptr);
    }
    engine::Web::Request r;
    r.url = url;
    r.timeoutSeconds = 10;
    // 64 shifted left by 10 is 65536 bytes.
    r.maxBytes = 64u << 10;
    engine::Web::Send(std::move(r), [url, done = std::move(done)](engine::Web::Response got) {
        if (!got.ok()) {
            AmbrelDebugExtensions::Log("cross-promotion: " + url + ": " + got.error);
            return done(nullptr);
        }
        // With exceptions switched off, malformed text gives a discarded value, which is not an
        // object and so ends in the branch below.
        const engine::Json doc = engine::Json::parse(got.body, nullptr, false);
        if (!doc.is_object()) {
            AmbrelDebugExtensions::Log("cross-promotion: " + url + ": not a JSON object");
            return done(nullptr);
        }
        // The pointer is to a local, valid only during this call; a receiver must copy what it
        // wants to keep.
        done(&doc);
    });
}

void FetchPicture(const std::string& relative, std::function<void(const std::string&)> done) {
    // Shared by all calls, so each registered picture gets its own name and does not replace one
    // still on show.
    static std::atomic<uint64_t> next{1};
    const std::string url = Resolve(relative);
    if (url.empty() || !Fetchable(url)) return done("");
    engine::Web::Request r;
    r.url = url;
    r.timeoutSeconds = 15;
    // 4 shifted left by 20 is 4194304 bytes. This limits the encoded file, not the decoded
    // picture.
    r.maxBytes = 4u << 20;
    // `mutable` lets the callback move `done` on into the main-thread task.
    engine::Web::SendOnWorker(std::move(r), [url, done = std::move(done)](engine::Web::Response got) mutable {
        std::shared_ptr<engine::Texture2D> picture;
        std::string why = got.error;
        if (got.ok()) {
            picture = std::make_shared<engine::Texture2D>();
            if (picture->LoadImage(reinterpret_cast<const uint8_t*>(got.body.data()), got.body.size())) picture->Apply();
            else {
                why = picture->error();
                // LoadImage needs an object to decode into; dropping it after a failure makes null
                // the one sign of failure for the task below.
                picture.reset();
            }
        }
        // Registering the texture and calling `done` wait for the main thread, so receivers may
        // touch image elements directly.
        engine::MainThreadQueue::Enqueue([url, picture, why, done = std::move(done)] {
            if (!picture) {
                AmbrelDebugExtensions::Log("cross-promotion: picture " + url + ": " + why);
                return done("");
            }
            const std::string name = "promotion-picture-" + std::to_string(next++);
            engine::TextureLibrary::Register(name, picture);
            done(name);
        });
    });
}

void ShowOnly(const std::vector<engine::Ref<engine::Image>>& images, int index) {
    // An index outside the list, such as -1, hides them all. Empty references are skipped but
    // still count as positions.
    for (size_t i = 0; i < images.size(); ++i)
        if (engine::Image* image = images[i].get()) image->gameObject()->SetActive(static_cast<int>(i) == index);
}

std::string Text(const engine::Json& doc, const char* key) {
    // The type is tested before get, which would throw on a number or null.
    return doc.contains(key) && doc[key].is_string() ? doc[key].get<std::string>() : std::string();
}

}  // namespace CrossPromotion
