/*
 * Fetches the ad switches and turns them into the ShowAdsController fields that decide which ads
 * may show. Start sends the first request, and Update sends later ones at growing intervals until
 * ApplyEntry sets dataDownloadedFromServerFlag. A response goes through ParseDocument into plain
 * entry structs; a coroutine then walks them and hands each one with this game's BundleId to
 * ApplyEntry. Nothing reaches the controller before that step, so a failed request leaves its
 * switches as they were.
 */
#include "services/ShowAdsFlag_ServerDownload.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/App.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/Math.hpp"
#include "engine/Network.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Web.hpp"
#include "services/AdServiceKit.hpp"
#include "services/ShowAdsController.hpp"

#include <charconv>
#include <chrono>

SKY_DEFINE_COMPONENT(ShowAdsFlag_ServerDownload) {
    using S = ShowAdsFlag_ServerDownload;
    Singleton<S>::ReflectSingleton(r);
    r.Field("serverUrlForLinks", &S::serverUrlForLinks);
    r.Field("applicationIdentifier", &S::applicationIdentifier);
    r.Field("applicationVersion", &S::applicationVersion);
    r.Field("updateCounter", &S::updateCounter);
}

std::string ShowAdsFlag_ServerDownload::getUTCTime() {
    const int64_t seconds = utcClock ? utcClock()
                                     : std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
    return std::to_string(seconds);
}

// A configured address wins over the ad service's. The time is appended with nothing in between,
// so a configured address must already end where the value belongs, as the fallback does with
// "?t=".
std::string ShowAdsFlag_ServerDownload::Address() const {
    if (!serverUrlForLinks.empty()) return serverUrlForLinks;
    if (!AdService::Address().empty()) return AdService::Address() + "/adswitches?t=";
    return {};
}

std::string ShowAdsFlag_ServerDownload::RequestUrl() const {
    const std::string address = Address();
    return address.empty() ? address : address + getUTCTime();
}

bool ShowAdsFlag_ServerDownload::IsInternetAvailable() const {
    return engine::Network::internetReachability() != engine::Network::NetworkReachability::NotReachable;
}

// The version is filled in before the request because ApplyEntry compares it with the entry's; one
// set beforehand is kept. This first request is not counted in attemptCounter.
void ShowAdsFlag_ServerDownload::Start() {
    if (applicationVersion.empty()) applicationVersion = engine::App::GetVersion();
    isStartCalled = true;
    ReadJsonDataForAdIds();
}

// The retry clock stands still while offline or without an address. Starting from 5, the first
// retry comes after 5 seconds and sets the next wait to 1 * 5 = 5; the second sets 2 * 5 = 10, the
// third 15.
void ShowAdsFlag_ServerDownload::Update() {
    if (dataDownloadedFromServerFlag || !isStartCalled || !IsInternetAvailable() || Address().empty()) return;
    updateCounter = engine::Mathf::MoveTowards(updateCounter, 0.f, engine::Time::deltaTime());
    if (updateCounter > 0.f) return;
    ++attemptCounter;
    ReadJsonDataForAdIds();
    updateCounter = static_cast<float>(attemptCounter) * 5.f;
}

void ShowAdsFlag_ServerDownload::ReadJsonDataForAdIds() {
    if (!IsInternetAvailable()) return;
    const std::string address = Address();
    if (address.empty()) return;
    // Tested before a request is built, so a refused address is never contacted. The log key holds
    // the address because Update comes back here on each retry.
    if (!engine::Web::IsHttps(address) && !engine::Web::IsLoopback(address)) {
        engine::Log::ErrorOnce("ad-switch-https:" + address,
                               "the ad-switch address is not https and not on this machine; it is not fetched: " + address);
        return;
    }
    engine::Web::Request request;
    request.url = RequestUrl();
    request.timeoutSeconds = 10;
    request.maxBytes = 256u << 10;
    engine::Report::Note("ad switches requested", {{"url", request.url}, {"attempt", attemptCounter}, {"time", engine::Time::time()}});
    // The component may be gone when the response arrives; the Ref then gives null and the
    // response is dropped.
    engine::Ref<ShowAdsFlag_ServerDownload> self = this;
    engine::Web::Send(std::move(request), [self](engine::Web::Response response) {
        ShowAdsFlag_ServerDownload* me = self.get();
        if (!me) return;
        if (!response.ok()) {
            engine::Log::Warning(me, "ad switches download failed: " + response.error);
            return;
        }
        std::vector<AdsToShowFlagStruct> entries;
        std::string error;
        if (!ParseDocument(response.body, entries, error)) {
            // What came before the bad entry is applied; the bad one and the rest are not.
            engine::Log::Error(me, "ad switches: " + error);
        }
        // The member is copied first because the next line moves entries away. The coroutine owns
        // its list, so it can outlive this callback and its locals.
        me->adsToShowFlagStructList = entries;
        me->StartCoroutine(me->SettingGameAdIdsToDataBaseCoroutine(std::move(entries)));
    });
}

// The whole text must be a number that fits an int. "15" gives 15 and "-5" gives 0, while "1.5",
// "15s", " 15", "+15", an empty text and a number too large for int give nullopt.
std::optional<int> ShowAdsFlag_ServerDownload::ParseDelay(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return std::max(0, value);
}

bool ShowAdsFlag_ServerDownload::ParseDocument(const std::string& body, std::vector<AdsToShowFlagStruct>& out,
                                               std::string& error) {
    out.clear();
    engine::Json doc = engine::Json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the document is not a JSON object";
        return false;
    }
    auto ids = doc.find("AdIds");
    if (ids == doc.end() || !ids->is_array()) {
        error = "the document has no \"AdIds\" list";
        return false;
    }
    // An entry joins out only when complete, and the first bad one ends the loop. If entry 2 is
    // bad, the result is false but out still holds entries 0 and 1, which the caller uses.
    for (size_t i = 0; i < ids->size(); ++i) {
        const engine::Json& e = (*ids)[i];
        const std::string where = "entry " + std::to_string(i);
        if (!e.is_object()) {
            error = where + " is not an object";
            return false;
        }
        // A fresh struct for each entry: an absent key keeps the struct's default and is no error,
        // while a key present with null fails its type test.
        AdsToShowFlagStruct entry;
        bool ok = true;
        auto text = [&](const char* key, std::string& into) {
            auto it = e.find(key);
            if (it == e.end()) return;
            if (!it->is_string()) {
                error = where + ": \"" + key + "\" is not a text";
                ok = false;
                return;
            }
            into = it->get<std::string>();
        };
        auto flag = [&](const char* key, bool& into) {
            auto it = e.find(key);
            if (!ok || it == e.end()) return;
            if (!it->is_boolean()) {
                error = where + ": \"" + key + "\" is not true or false";
                ok = false;
                return;
            }
            into = it->get<bool>();
        };
        auto delay = [&](const char* key, int& into) {
            auto it = e.find(key);
            if (!ok || it == e.end()) return;
            // Delays must be JSON strings: "30" is accepted, a bare 30 is refused.
            std::optional<int> v = it->is_string() ? ParseDelay(it->get<std::string>()) : std::nullopt;
            if (!v) {
                error = where + ": \"" + key + "\" is not a whole number of seconds: " + it->dump().substr(0, 40);
                ok = false;
                return;
            }
            into = *v;
        };
        text("BundleId", entry.BundleId);
        text("BundleVersionCode", entry.BundleVersionCode);
        flag("ShowAdsFlag", entry.ShowAdsFlag);
        flag("DoShowMediatedBanner", entry.DoShowMediatedBanner);
        flag("DoShowMediatedAppOpen", entry.DoShowMediatedAppOpen);
        flag("DoShowAppOpenAfterAd", entry.DoShowAppOpenAfterAd);
        flag("ShowCustomNativeAdsFlag", entry.ShowCustomNativeAdsFlag);
        flag("ShowBannerAdsFlag", entry.ShowBannerAdsFlag);
        flag("ShowAppOpenAdsFlag", entry.ShowAppOpenAdsFlag);
        flag("ShowRewardedAdsFlag", entry.ShowRewardedAdsFlag);
        flag("ShowInGameAds", entry.ShowInGameAds);
        flag("IsAdmobLimited", entry.IsAdmobLimited);
        flag("DoShowAdsOnVehiclePickup", entry.DoShowAdsOnVehiclePickup);
        delay("InGameAdsDelayTime", entry.InGameAdsDelayTime);
        delay("InterstitialAdDelayTime", entry.InterstitialAdDelayTime);
        delay("RewardedAdDelayTime", entry.RewardedAdDelayTime);
        if (!ok) return false;
        out.push_back(std::move(entry));
    }
    return true;
}

// Without a controller this returns before the downloaded flag is set, so Update goes on retrying.
void ShowAdsFlag_ServerDownload::ApplyEntry(const AdsToShowFlagStruct& e) {
    ShowAdsController* ads = ShowAdsController::Instance();
    if (!ads) return;
    ads->showInterstitialAdsFlag = e.ShowAdsFlag;
    ads->showAppOpenAdsFlag = e.ShowAppOpenAdsFlag;
    ads->doShowMediatedBanner = e.DoShowMediatedBanner;
    ads->doShowMediatedAppOpen = e.DoShowMediatedAppOpen;
    ads->doShowAppOpenAfterAd = e.DoShowAppOpenAfterAd;
    ads->showCustomNativeAdsFlag = e.ShowCustomNativeAdsFlag;
    ads->showBannerAdsFlag = e.ShowBannerAdsFlag;
    ads->showRewardedAdsFlag = e.ShowRewardedAdsFlag;
    ads->doShowInGameAds = e.ShowInGameAds;
    ads->inGameAdsDelayTime = static_cast<float>(e.InGameAdsDelayTime);
    ads->isAdmobLimited = e.IsAdmobLimited;
    ads->doShowAdsOnVehiclePickup = e.DoShowAdsOnVehiclePickup;
    ads->interstitialAdDelayTime = static_cast<float>(e.InterstitialAdDelayTime);
    ads->rewardedAdDelayTime = static_cast<float>(e.RewardedAdDelayTime);
    // A build whose own version is named turns every display switch off (it is under review).
    if (!e.BundleVersionCode.empty() && e.BundleVersionCode == applicationVersion) {
        // These lines must follow the copies so that they win over the entry's own values. An
        // entry without a version never gets here.
        ads->showInterstitialAdsFlag = false;
        ads->showAppOpenAdsFlag = false;
        ads->showCustomNativeAdsFlag = false;
        ads->showRewardedAdsFlag = false;
        ads->showBannerAdsFlag = false;
        ads->doShowInGameAds = false;
        ads->doShowAdsOnVehiclePickup = false;
    }
    // Ends the retries in Update. The call to InitialAdsCallForAllNetworks comes last, so ad
    // loading starts from the final values, including the ones just forced off.
    dataDownloadedFromServerFlag = true;
    engine::Report::Note("ad switches applied", {{"showAds", ads->showInterstitialAdsFlag},
                                                 {"interstitialDelay", ads->interstitialAdDelayTime},
                                                 {"rewardedDelay", ads->rewardedAdDelayTime},
                                                 {"inGameDelay", ads->inGameAdsDelayTime}});
    ads->InitialAdsCallForAllNetworks();
}

// The first wait is at index 0, so even a single entry is applied after a wait for the end of a
// frame; the next waits are at 6, 12 and so on. If several entries carry this game's BundleId,
// each is applied in turn and the last one wins. If none does, the downloaded flag is not set
// here.
engine::Routine ShowAdsFlag_ServerDownload::SettingGameAdIdsToDataBaseCoroutine(std::vector<AdsToShowFlagStruct> entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        // At most six entries a frame.
        if (i % 6 == 0) co_await engine::WaitForEndOfFrame();
        if (entries[i].BundleId == applicationIdentifier) ApplyEntry(entries[i]);
    }
    adsToShowFlagStructList.clear();
}
