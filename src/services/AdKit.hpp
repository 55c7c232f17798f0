#pragma once
// The two ad networks' kits as the wrappers see them: the direct network's (ad objects loaded
// with a completion callback, each with its own reports; banner views; the consent information)
// and the mediation network's (one set of events per ad kind, ready and available queries).
// Callbacks and events may arrive on any thread; the wrappers hand them to the main thread.
// The game ships one implementation of both, a client of the ad service (AdServiceKit.hpp).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace adkit {

// A list of handlers that may be raised from any thread. Bound once by the wrapper.
template <class... Args>
class KitEvent {
public:
    using Handler = std::function<void(Args...)>;
    void Add(Handler h) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(h));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    void Raise(Args... args) const {
        std::vector<Handler> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (auto& h : copy) h(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Handler> handlers_;
};

// What an ad paid: revenue in millionths of the currency unit.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
    int precision = 0;  // 0 unknown, 1 estimated, 2 publisher provided, 3 precise
};

struct AdError {
    std::string message;
};

struct ResponseInfo {
    std::string responseId;
    std::string adSourceName;
    std::string ToString() const { return "{ id: " + responseId + ", source: " + adSourceName + " }"; }
};

struct AdRequest {
    // The player said no to ads chosen for them: the network serves plain ones.
    bool nonPersonalized = false;
};

struct Reward {
    std::string type;
    double amount = 0;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
    int width = 320;
    int height = 50;
    bool adaptive = false;
    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    static AdSize IABBanner() { return {468, 60, false}; }
    static AdSize Leaderboard() { return {728, 90, false}; }
    // A landscape anchored adaptive banner of this width in density-independent units.
    static AdSize LandscapeAnchoredAdaptive(int width) { return {width, std::max(50, width / 8), true}; }
};

// One loaded full-screen ad of the direct network.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool CanShowAd() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;

    KitEvent<AdValue> OnAdPaid;
    KitEvent<> OnAdImpressionRecorded;
    KitEvent<> OnAdClicked;
    KitEvent<> OnAdFullScreenContentOpened;
    KitEvent<> OnAdFullScreenContentClosed;
    KitEvent<AdError> OnAdFullScreenContentFailed;
};

class RewardedFullScreenAd : public FullScreenAd {
public:
    using FullScreenAd::Show;
    // The callback runs when the player has watched long enough to earn the reward.
    virtual void Show(std::function<void(Reward)> onUserEarnedReward) = 0;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual float GetHeightInPixels() const = 0;
    virtual float GetWidthInPixels() const = 0;
    virtual AdPosition Position() const = 0;
    virtual std::optional<ResponseInfo> GetResponseInfo() const = 0;
    virtual const std::string& AdUnitId() const = 0;

    KitEvent<> OnBannerAdLoaded;
    KitEvent<AdError> OnBannerAdLoadFailed;
    KitEvent<AdValue> OnAdPaid;
    KitEvent<> OnAdImpressionRecorded;
    KitEvent<> OnAdClicked;
};

struct AdapterStatus {
    std::string name;
    std::string state;  // "Ready" or "NotReady"
};

// Consent status of the kit's consent information.
enum class KitConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    bool debugGeographyDisabled = true;
    std::vector<std::string> testDeviceHashedIds;
};

template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

// The direct network's kit.
class IDirectAdKit {
public:
    virtual ~IDirectAdKit() = default;
    virtual void SetTestDeviceIds(const std::vector<std::string>& ids) = 0;
    // The callback gets the adapters' states, or nothing when the start failed.
    virtual void Initialize(std::function<void(std::optional<std::vector<AdapterStatus>>)> done) = 0;
    virtual void LoadInterstitialAd(const std::string& unit, const AdRequest& request, LoadCallback<FullScreenAd> done) = 0;
    virtual void LoadRewardedInterstitialAd(const std::string& unit, const AdRequest& request,
                                            LoadCallback<RewardedFullScreenAd> done) = 0;
    virtual void LoadAppOpenAd(const std::string& unit, const AdRequest& request, LoadCallback<FullScreenAd> done) = 0;
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unit, AdSize size, AdPosition position) = 0;

    // Consent information. The callback gets an error, or nothing.
    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& params,
                                          std::function<void(std::optional<AdError>)> done) = 0;
    virtual KitConsentStatus ConsentStatus() const = 0;
    virtual void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<AdError>)> done) = 0;
    virtual void ResetConsent() = 0;
    // The consent form this kit shows is the game's own start-up question: the player's stored
    // answer (true: ads chosen for them, false: plain ads only), or nothing before they answered.
    virtual void SetConsentFormAnswer(std::optional<bool> personalized) = 0;
};

struct ImpressionData {
    std::string adUnit;  // "interstitial", "rewarded_video", "banner"
    std::string adNetwork;
    double revenue = 0;  // in currency units
    int64_t revenueMicros = 0;
    std::string currency;
};

// The mediation network's kit.
class IMediationKit {
public:
    virtual ~IMediationKit() = default;
    virtual void Init(const std::string& appKey) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    virtual void LoadBanner(AdSize size, AdPosition position) = 0;
    virtual void HideBanner() = 0;
    virtual void DisplayBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual void SetConsent(bool personalized) = 0;
    // The application went to the background (true) or came back.
    virtual void SetPauseState(bool paused) = 0;
    virtual bool IsPaused() const = 0;

    KitEvent<> OnInitializationCompleted;
    KitEvent<ImpressionData> OnImpressionDataReady;

    KitEvent<> OnInterstitialReady;
    KitEvent<AdError> OnInterstitialLoadFailed;
    KitEvent<> OnInterstitialOpened;
    KitEvent<> OnInterstitialClicked;
    KitEvent<> OnInterstitialShowSucceeded;
    KitEvent<AdError> OnInterstitialShowFailed;
    KitEvent<> OnInterstitialClosed;

    KitEvent<> OnRewardedVideoOpened;
    KitEvent<> OnRewardedVideoClosed;
    KitEvent<> OnRewardedVideoAvailable;
    KitEvent<> OnRewardedVideoUnavailable;
    KitEvent<AdError> OnRewardedVideoShowFailed;
    KitEvent<Reward> OnRewardedVideoRewarded;
    KitEvent<> OnRewardedVideoClicked;

    KitEvent<> OnBannerLoaded;
    KitEvent<AdError> OnBannerLoadFailed;
    KitEvent<> OnBannerClicked;
    KitEvent<ImpressionData> OnBannerScreenPresented;
    KitEvent<> OnBannerScreenDismissed;
    KitEvent<> OnBannerLeftApplication;
};

}  // namespace adkit
