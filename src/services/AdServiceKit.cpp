/*
 * Implements both ad kits as clients of one web ad service and draws the ads with the game's own
 * UI. A load goes through FetchAd, which asks for an ad description, checks it with ParseAnswer
 * and fetches the picture. Showing an ad builds a canvas through AdServiceScreen, whose Update
 * counts the seconds to the reward and the close button. Reports that follow from showing go to
 * one callback thread, which keeps them in order; results of full-screen loads are raised on the
 * thread where the fetch ended. The service address has to be set before the kits are made.
 */
#include "services/AdServiceKit.hpp"

#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Web.hpp"
#include "engine/render/Texture2D.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <thread>

SKY_DEFINE_COMPONENT(AdServiceBanner) { r.Field("strip", &AdServiceBanner::strip); }

// The close button and the two handlers are not reflected: ShowFullScreen sets the button, and its
// callers attach the handlers in code.
SKY_DEFINE_COMPONENT(AdServiceScreen) {
    r.Field("closeAfterSeconds", &AdServiceScreen::closeAfterSeconds);
    r.Field("rewardAfterSeconds", &AdServiceScreen::rewardAfterSeconds);
    r.Method("Close", &AdServiceScreen::Close);
}

namespace {

using adkit::AdError;
using adkit::AdPosition;
using adkit::AdSize;

// A static inside the function is built on first use, so the address can be set or read at any
// point of start-up.
std::string& AddressSlot() {
    static std::string address;
    return address;
}

// The kits' callback thread: reports run in order, off the main thread, as a phone kit's do.
class CallbackThread {
public:
    static CallbackThread& Instance() {
        static CallbackThread* t = new CallbackThread();  // leaked: reports may come at exit
        return *t;
    }
    void Post(std::function<void()> fn) {
        // The report is part of the work it follows from (an ad's answer), or a job of its own.
        engine::MainThreadQueue::Hold hold = engine::MainThreadQueue::Begin("ad kit report");
        {
            // The lock covers the queue alone. The hold was taken before it, so the work counts as
            // pending from before the report becomes visible to the thread.
            std::lock_guard lock(mutex_);
            queue_.push_back({std::move(fn), std::move(hold)});
        }
        wake_.notify_one();
    }
    void Flush() {
        // Reports run first in, first out, so once this marker has run, those posted before it
        // have finished. The reference to the local is valid because the function waits for it.
        // Calling this from a report would wait forever, since the marker runs on that same
        // thread.
        std::atomic<bool> done{false};
        Post([&done] { done = true; });
        while (!done) std::this_thread::yield();
    }

private:
    CallbackThread() {
        // Started in the constructor's body, when the mutex, the condition and the queue already
        // exist. The thread is detached and loops without end, which fits an instance that is not
        // deleted.
        std::thread([this] {
            while (true) {
                Report report;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [this] { return !queue_.empty(); });
                    // Moved out under the lock but run after it is released, so a report may
                    // itself post further reports without a deadlock.
                    report = std::move(queue_.front());
                    queue_.pop_front();
                }
                engine::MainThreadQueue::Working working(std::move(report.hold));
                // An exception that left the thread function would end the whole program. It is
                // dropped here and the next report still runs.
                try {
                    report.fn();
                } catch (...) {
                }
            }
        }).detach();
    }
    struct Report {
        std::function<void()> fn;
        engine::MainThreadQueue::Hold hold;
    };
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Report> queue_;
};

// Accepts 1 to 100 letters, digits, underscores, hyphens and dots, with no dot at the start.
// "coin-2.png" passes; "../a" and "a/b" do not, so a name cannot add a folder to the request path.
bool SafePictureName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    // unsigned char matters: isalnum is undefined for the negative values a plain char can have.
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

using FetchDone = std::function<void(std::optional<AdCreative>, std::string)>;

// One ad from the service, picture included; `done` runs on a worker thread.
void FetchAd(const std::string& network, const std::string& format, const std::string& unit, bool nonPersonalized,
             FetchDone done) {
    // A copy, because the requests run later: description and picture of one ad then come from the
    // same address even if SetAddress is called in between.
    const std::string base = AdService::Address();
    if (base.empty()) {
        // Even this immediate failure is reported through the callback thread, so done does not
        // run inside the caller's own call.
        AdService::PostCallback([done] { done(std::nullopt, "no ad service is configured"); });
        return;
    }
    engine::Web::Request request;
    request.url = base + "/ad?network=" + engine::Web::Escape(network) + "&format=" + engine::Web::Escape(format) +
                  "&unit=" + engine::Web::Escape(unit) + "&npa=" + (nonPersonalized ? "1" : "0");
    request.timeoutSeconds = AdService::timeoutSeconds;
    request.maxBytes = AdService::maxAnswerBytes;
    // Two requests in a row: the description, then the picture it names. Each way out calls done
    // once, with an ad or with an error text. An ad that names no picture is complete after the
    // first request.
    engine::Web::SendOnWorker(std::move(request), [base, done](engine::Web::Response response) {
        if (!response.ok()) return done(std::nullopt, response.error);
        AdCreative ad;
        std::string error;
        if (!AdService::ParseAnswer(response.body, ad, error)) return done(std::nullopt, error);
        if (ad.pictureName.empty()) return done(ad, "");
        engine::Web::Request picture;
        picture.url = base + "/pictures/" + engine::Web::Escape(ad.pictureName);
        picture.timeoutSeconds = AdService::timeoutSeconds;
        picture.maxBytes = AdService::maxPictureBytes;
        // A picture that cannot be fetched or decoded fails the whole ad. The lambda is mutable
        // because it puts the texture into its own captured copy of the ad.
        engine::Web::SendOnWorker(std::move(picture), [ad, done](engine::Web::Response got) mutable {
            if (!got.ok()) return done(std::nullopt, "picture " + ad.pictureName + ": " + got.error);
            auto texture = std::make_shared<engine::Texture2D>();
            if (!texture->LoadImage(reinterpret_cast<const uint8_t*>(got.body.data()), got.body.size()))
                return done(std::nullopt, "picture " + ad.pictureName + ": " + texture->error());
            texture->Apply();
            ad.picture = std::move(texture);
            done(ad, "");
        });
    });
}

// Ads get their names from one running number ("ad-picture-1", "ad-picture-2"), so removing one
// ad's texture from the library cannot hit another's. The counter is atomic.
std::atomic<uint64_t> nextTextureId{1};
std::string NewTextureName() { return "ad-picture-" + std::to_string(nextTextureId++); }

engine::GameObject* MakeUi(const std::string& name, engine::GameObject* parent) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->AddComponent<engine::RectTransform>();
    return go;
}

// With the anchors on the parent's opposite corners and no extra size, the rectangle covers the
// parent and follows its size.
void Fill(engine::RectTransform* rt) {
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    rt->anchoredPosition = {0, 0};
}

// ---------------------------------------------------------------- direct network

class ServiceFullScreenAd final : public adkit::RewardedFullScreenAd,
                                  public std::enable_shared_from_this<ServiceFullScreenAd> {
public:
    // Holds one loaded ad that can be shown once. It has to be owned by a shared_ptr, because
    // Present calls shared_from_this. The same class serves interstitial, app open and rewarded
    // loads.
    ServiceFullScreenAd(AdCreative ad, std::string unit) : ad_(std::move(ad)), unit_(std::move(unit)) {}
    ~ServiceFullScreenAd() override {
        // The name is empty until Present has run, so an ad that was not shown has nothing to
        // remove. The owner has to keep a shown ad until it closes, or the picture leaves the
        // library while the screen still uses it.
        if (!texture_.empty()) engine::TextureLibrary::Remove(texture_);
    }
    bool CanShowAd() const override { return !destroyed_ && !shown_; }
    void Show() override { Present(nullptr); }
    void Show(std::function<void(adkit::Reward)> earned) override {
        // An empty callback is replaced by one that does nothing: Present tells a rewarded showing
        // by whether it got a callback, and the screen should still count the reward time.
        Present(earned ? std::move(earned) : [](adkit::Reward) {});
    }
    void Destroy() override {
        destroyed_ = true;
        if (AdServiceScreen* screen = screen_.get()) {
            // Dropped before the screen goes, so an ad taken down by its owner sends no closed
            // report.
            screen->onClosed = nullptr;
            engine::Destroy(screen->gameObject());
        }
    }
    adkit::ResponseInfo GetResponseInfo() const override { return {ad_.id, "AdService"}; }

private:
    void Present(std::function<void(adkit::Reward)> earned) {
        if (!CanShowAd()) {
            auto self = shared_from_this();
            // The refusal arrives later as a failed report, like other results of showing. The
            // captured pointer keeps the ad alive until then.
            AdService::PostCallback([self] {
                self->OnAdFullScreenContentFailed.Raise(AdError{"the ad was already shown or destroyed"});
            });
            return;
        }
        shown_ = true;
        texture_ = NewTextureName();
        if (ad_.picture) engine::TextureLibrary::Register(texture_, ad_.picture);
        AdServiceScreen* screen = AdServiceScreen::ShowFullScreen(ad_, texture_, static_cast<bool>(earned));
        screen_ = screen;
        // The screen holds the ad weakly and so does not prolong its life. If the ad has been
        // released by the time the player closes the screen, no closed report is sent.
        std::weak_ptr<ServiceFullScreenAd> weak = shared_from_this();
        if (earned)
            screen->onEarned = [earned] { AdService::PostCallback([earned] { earned(adkit::Reward{"coins", 1}); }); };
        screen->onClosed = [weak] {
            if (auto self = weak.lock())
                AdService::PostCallback([self] { self->OnAdFullScreenContentClosed.Raise(); });
        };
        auto self = shared_from_this();
        // One job for all three reports fixes their order: opened, impression, paid. It is posted
        // while the screen is being set up, so it is queued ahead of a reward or close report.
        AdService::PostCallback([self] {
            self->OnAdFullScreenContentOpened.Raise();
            self->OnAdImpressionRecorded.Raise();
            self->OnAdPaid.Raise(self->ad_.paid);
        });
    }

    AdCreative ad_;
    std::string unit_;
    std::string texture_;
    std::atomic<bool> destroyed_{false};
    bool shown_ = false;
    engine::Ref<AdServiceScreen> screen_;
};

// A banner that is loaded in the background and placed on the main thread. The view can load
// again, each new ad replacing the strip, but Destroy is final: answers that come in later are
// dropped.
class ServiceBannerView final : public adkit::BannerView, public std::enable_shared_from_this<ServiceBannerView> {
public:
    ServiceBannerView(std::string unit, AdSize size, AdPosition position, std::string network)
        : unit_(std::move(unit)), size_(size), position_(position), network_(std::move(network)) {}
    ~ServiceBannerView() override {
        if (!texture_.empty()) engine::TextureLibrary::Remove(texture_);
    }
    void LoadAd(const adkit::AdRequest& request) override {
        // Weak, so a running request does not keep a released view alive.
        std::weak_ptr<ServiceBannerView> weak = shared_from_this();
        FetchAd(network_, "banner", unit_, request.nonPersonalized, [weak](std::optional<AdCreative> ad, std::string error) {
            auto self = weak.lock();
            // Tested here on the worker and again on the main thread, since the view can be
            // destroyed while the placing job waits in the queue.
            if (!self || self->destroyed_) return;
            if (!ad) {
                // Raised straight from the fetch's thread. A strip from an earlier load stays in
                // place.
                self->OnBannerAdLoadFailed.Raise(AdError{error});
                return;
            }
            engine::MainThreadQueue::Enqueue([weak, ad = *ad] {
                auto me = weak.lock();
                if (!me || me->destroyed_) return;
                me->Place(ad);
                // The payment travels as a copy: ad_ belongs to the main thread and may be
                // replaced by a later load before this report runs.
                AdService::PostCallback([me, paid = ad.paid] {
                    me->OnBannerAdLoaded.Raise();
                    me->OnAdImpressionRecorded.Raise();
                    me->OnAdPaid.Raise(paid);
                });
            });
        });
    }
    void Show() override {
        // The wish is kept in hidden_ as well as applied, so Hide before the ad has arrived still
        // holds: Place reads the flag when it makes the strip.
        hidden_ = false;
        if (engine::GameObject* go = object_.get()) go->SetActive(true);
    }
    void Hide() override {
        hidden_ = true;
        if (engine::GameObject* go = object_.get()) go->SetActive(false);
    }
    void Destroy() override {
        destroyed_ = true;
        if (engine::GameObject* go = object_.get()) engine::Destroy(go);
        object_ = nullptr;
    }
    // The size that was asked for, known before an ad is loaded and also given to the strip. An
    // adaptive size 800 wide reports 800 / 8 = 100 here.
    float GetHeightInPixels() const override { return static_cast<float>(size_.height); }
    float GetWidthInPixels() const override { return static_cast<float>(size_.width); }
    AdPosition Position() const override { return position_; }
    std::optional<adkit::ResponseInfo> GetResponseInfo() const override {
        if (!loaded_) return std::nullopt;
        return adkit::ResponseInfo{ad_.id, "AdService"};
    }
    const std::string& AdUnitId() const override { return unit_; }
    engine::GameObject* object() const { return object_.get(); }

private:
    void Place(const AdCreative& ad) {
        ad_ = ad;
        loaded_ = true;
        // The old strip and its texture go before the new ones come, so repeated loads leave one
        // strip and one library entry per view.
        if (engine::GameObject* old = object_.get()) engine::Destroy(old);
        if (!texture_.empty()) engine::TextureLibrary::Remove(texture_);
        texture_ = NewTextureName();
        if (ad.picture) engine::TextureLibrary::Register(texture_, ad.picture);
        object_ = AdServiceScreen::MakeBanner(ad, texture_, size_, position_);
        if (hidden_) object_->SetActive(false);
    }

    std::string unit_;
    AdSize size_;
    AdPosition position_;
    std::string network_;
    std::string texture_;
    AdCreative ad_;
    bool loaded_ = false;
    bool hidden_ = false;
    std::atomic<bool> destroyed_{false};
    engine::Ref<engine::GameObject> object_;
};

// The direct network's kit. Its full-screen formats share one Load, and consent is kept as a
// status plus the player's stored answer. It has to be owned by a shared_ptr, since the consent
// jobs hold the kit until they have run.
class ServiceDirectKit final : public adkit::IDirectAdKit, public std::enable_shared_from_this<ServiceDirectKit> {
public:
    void SetTestDeviceIds(const std::vector<std::string>& ids) override { testDevices_ = ids; }
    void Initialize(std::function<void(std::optional<std::vector<adkit::AdapterStatus>>)> done) override {
        // Reports a single ready adapter without contacting the service, so an unreachable service
        // shows up in the first load and not here.
        AdService::PostCallback([done] {
            if (done) done(std::vector<adkit::AdapterStatus>{{"AdService", "Ready"}});
        });
    }
    void LoadInterstitialAd(const std::string& unit, const adkit::AdRequest& request,
                            adkit::LoadCallback<adkit::FullScreenAd> done) override {
        Load<adkit::FullScreenAd>("interstitial", unit, request, std::move(done));
    }
    void LoadRewardedInterstitialAd(const std::string& unit, const adkit::AdRequest& request,
                                    adkit::LoadCallback<adkit::RewardedFullScreenAd> done) override {
        Load<adkit::RewardedFullScreenAd>("rewarded_interstitial", unit, request, std::move(done));
    }
    void LoadAppOpenAd(const std::string& unit, const adkit::AdRequest& request,
                       adkit::LoadCallback<adkit::FullScreenAd> done) override {
        Load<adkit::FullScreenAd>("app_open", unit, request, std::move(done));
    }
    std::shared_ptr<adkit::BannerView> CreateBannerView(const std::string& unit, AdSize size, AdPosition position) override {
        return std::make_shared<ServiceBannerView>(unit, size, position, "direct");
    }
    void RequestConsentInfoUpdate(const adkit::ConsentRequestParameters&,
                                  std::function<void(std::optional<AdError>)> done) override {
        auto self = shared_from_this();
        AdService::PostCallback([self, done] {
            // A stored refusal counts as an answer too: 0 and 1 both give Obtained, and -1 gives
            // Required. The choice itself reaches the service through each request's
            // nonPersonalized.
            self->status_ =
                self->formAnswer_.load() >= 0 ? adkit::KitConsentStatus::Obtained : adkit::KitConsentStatus::Required;
            if (done) done(std::nullopt);
        });
    }
    adkit::KitConsentStatus ConsentStatus() const override { return status_; }
    void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<AdError>)> done) override {
        auto self = shared_from_this();
        AdService::PostCallback([self, done] {
            // The answer may have been stored after the last information update, so a Required
            // status is checked against it again. With no answer the caller gets an error and the
            // status stays Required, so the call can be repeated later.
            if (self->status_ == adkit::KitConsentStatus::Required) {
                if (self->formAnswer_.load() >= 0) {
                    self->status_ = adkit::KitConsentStatus::Obtained;
                } else {
                    if (done) done(AdError{"the player has not answered the consent question yet"});
                    return;
                }
            }
            if (done) done(std::nullopt);
        });
    }
    void SetConsentFormAnswer(std::optional<bool> personalized) override {
        // Three states in one atomic number: -1 for no answer, 0 for refused, 1 for agreed. The
        // callback thread reads it while another thread may set it.
        formAnswer_ = personalized ? (*personalized ? 1 : 0) : -1;
    }
    void ResetConsent() override {
        status_ = adkit::KitConsentStatus::Unknown;
        formAnswer_ = -1;
    }

private:
    template <class Ad>
    void Load(const std::string& format, const std::string& unit, const adkit::AdRequest& request,
              adkit::LoadCallback<Ad> done) {
        // The caller gets either an ad and no error, or a null ad and the error text, on the
        // fetch's thread. Without a callback the fetched ad is dropped.
        FetchAd("direct", format, unit, request.nonPersonalized, [unit, done](std::optional<AdCreative> ad, std::string error) {
            if (!done) return;
            if (!ad) return done(nullptr, AdError{error});
            done(std::make_shared<ServiceFullScreenAd>(std::move(*ad), unit), std::nullopt);
        });
    }
    std::vector<std::string> testDevices_;
    std::atomic<adkit::KitConsentStatus> status_{adkit::KitConsentStatus::Unknown};
    std::atomic<int> formAnswer_{-1};
};

// ---------------------------------------------------------------- mediation network

class ServiceMediationKit final : public adkit::IMediationKit,
                                  public std::enable_shared_from_this<ServiceMediationKit> {
public:
    void Init(const std::string&) override {
        // The key is not used. The flag is set before the event is raised, so a handler that asks
        // IsInitialized gets true.
        std::weak_ptr<ServiceMediationKit> weak = shared_from_this();
        AdService::PostCallback([weak] {
            if (auto self = weak.lock()) {
                self->initialized_ = true;
                self->OnInitializationCompleted.Raise();
            }
        });
    }
    bool IsInitialized() const override { return initialized_; }
    void SetConsent(bool personalized) override { personalized_ = personalized; }
    void SetPauseState(bool paused) override { paused_ = paused; }
    bool IsPaused() const override { return paused_; }

    void LoadInterstitial() override { LoadKind(false); }
    bool IsInterstitialReady() const override {
        std::lock_guard lock(mutex_);
        return interstitial_.has_value();
    }
    void ShowInterstitial() override { ShowKind(false); }
    void LoadRewardedVideo() override { LoadKind(true); }
    bool IsRewardedVideoAvailable() const override {
        std::lock_guard lock(mutex_);
        return rewarded_.has_value();
    }
    void ShowRewardedVideo() override { ShowKind(true); }

    void LoadBanner(AdSize size, AdPosition position) override {
        // Each load starts with a fresh view, so an earlier HideBanner does not carry over to the
        // new banner.
        DestroyBanner();
        banner_ = std::make_shared<ServiceBannerView>("banner", size, position, "mediation");
        std::weak_ptr<ServiceMediationKit> weak = shared_from_this();
        // The kit owns the view, so the view's handlers hold the kit weakly; a strong pointer
        // would make a cycle that keeps both alive. They are added before LoadAd so that a quick
        // answer finds them in place.
        banner_->OnBannerAdLoaded.Add([weak] {
            if (auto self = weak.lock()) self->OnBannerLoaded.Raise();
        });
        banner_->OnBannerAdLoadFailed.Add([weak](AdError e) {
            if (auto self = weak.lock()) self->OnBannerLoadFailed.Raise(e);
        });
        banner_->OnAdPaid.Add([weak](adkit::AdValue v) {
            if (auto self = weak.lock()) self->OnBannerScreenPresented.Raise(Impression("banner", v));
        });
        // personalized_ starts as false, so plain ads are requested until SetConsent(true) is
        // called.
        banner_->LoadAd(adkit::AdRequest{!personalized_});
    }
    void HideBanner() override {
        if (banner_) banner_->Hide();
    }
    void DisplayBanner() override {
        if (banner_) banner_->Show();
    }
    void DestroyBanner() override {
        if (banner_) banner_->Destroy();
        banner_.reset();
    }

private:
    static adkit::ImpressionData Impression(const std::string& unit, const adkit::AdValue& v) {
        // Converts micros to whole currency units: 2500 micros become 0.0025. The exact integer is
        // passed along beside it.
        return {unit, "AdService", static_cast<double>(v.valueMicros) / 1e6, v.valueMicros, v.currencyCode};
    }
    void LoadKind(bool rewarded) {
        std::weak_ptr<ServiceMediationKit> weak = shared_from_this();
        // Format and unit differ for rewarded ads: the format is "rewarded", the unit
        // "rewarded_video".
        FetchAd("mediation", rewarded ? "rewarded" : "interstitial", rewarded ? "rewarded_video" : "interstitial",
                !personalized_, [weak, rewarded](std::optional<AdCreative> ad, std::string error) {
                    auto self = weak.lock();
                    if (!self) return;
                    if (!ad) {
                        if (rewarded)
                            self->OnRewardedVideoUnavailable.Raise();
                        else
                            self->OnInterstitialLoadFailed.Raise(AdError{error});
                        return;
                    }
                    {
                        // The slot is filled before the event, so a handler finds the ad ready.
                        // The lock ends before the event is raised, because a handler may call
                        // IsInterstitialReady or ShowInterstitial, which take the same mutex. A
                        // newer ad replaces one still waiting in the slot.
                        std::lock_guard lock(self->mutex_);
                        (rewarded ? self->rewarded_ : self->interstitial_) = std::move(*ad);
                    }
                    if (rewarded)
                        self->OnRewardedVideoAvailable.Raise();
                    else
                        self->OnInterstitialReady.Raise();
                });
    }
    void ShowKind(bool rewarded) {
        std::optional<AdCreative> ad;
        {
            std::lock_guard lock(mutex_);
            // Swapping takes the ad out of its slot in one step, so an ad is shown once. A second
            // show without a new load finds the slot empty and ends in the failed report.
            ad.swap(rewarded ? rewarded_ : interstitial_);
        }
        auto self = shared_from_this();
        if (!ad) {
            AdService::PostCallback([self, rewarded] {
                if (rewarded)
                    self->OnRewardedVideoShowFailed.Raise(AdError{"no rewarded video is available"});
                else
                    self->OnInterstitialShowFailed.Raise(AdError{"no interstitial is ready"});
            });
            return;
        }
        const std::string texture = NewTextureName();
        if (ad->picture) engine::TextureLibrary::Register(texture, ad->picture);
        AdServiceScreen* screen = AdServiceScreen::ShowFullScreen(*ad, texture, rewarded);
        const adkit::AdValue paid = ad->paid;
        std::weak_ptr<ServiceMediationKit> weak = self;
        if (rewarded)
            screen->onEarned = [weak] {
                AdService::PostCallback([weak] {
                    if (auto me = weak.lock()) me->OnRewardedVideoRewarded.Raise(adkit::Reward{"coins", 1});
                });
            };
        // No ad object outlives the showing here, so the close handler itself removes the texture,
        // whether or not the kit still exists.
        screen->onClosed = [weak, rewarded, texture] {
            engine::TextureLibrary::Remove(texture);
            AdService::PostCallback([weak, rewarded] {
                auto me = weak.lock();
                if (!me) return;
                if (rewarded)
                    me->OnRewardedVideoClosed.Raise();
                else
                    me->OnInterstitialClosed.Raise();
            });
        };
        // Opened comes first and the revenue last, all in one job. A rewarded video has no event
        // of its own for a successful show.
        AdService::PostCallback([self, rewarded, paid] {
            if (rewarded) {
                self->OnRewardedVideoOpened.Raise();
            } else {
                self->OnInterstitialOpened.Raise();
                self->OnInterstitialShowSucceeded.Raise();
            }
            self->OnImpressionDataReady.Raise(Impression(rewarded ? "rewarded_video" : "interstitial", paid));
        });
    }

    // Guards the two slots, which are filled on a fetch's thread and emptied by ShowKind.
    mutable std::mutex mutex_;
    std::optional<AdCreative> interstitial_, rewarded_;
    std::atomic<bool> initialized_{false};
    std::atomic<bool> personalized_{false};
    std::atomic<bool> paused_{false};
    std::shared_ptr<ServiceBannerView> banner_;
};

}  // namespace

// ---------------------------------------------------------------- the service

namespace AdService {

void SetAddress(const std::string& address) {
    // Trailing slashes are cut because the request paths begin with one: "host//" becomes "host".
    // An address of slashes alone ends up empty and counts as not configured.
    std::string a = address;
    while (!a.empty() && a.back() == '/') a.pop_back();
    AddressSlot() = a;
}
const std::string& Address() { return AddressSlot(); }

std::shared_ptr<adkit::IDirectAdKit> MakeDirectKit() {
    // Without an address there is no kit, so callers have to handle null, and SetAddress has to
    // come first.
    if (Address().empty()) return nullptr;
    return std::make_shared<ServiceDirectKit>();
}
std::shared_ptr<adkit::IMediationKit> MakeMediationKit() {
    if (Address().empty()) return nullptr;
    return std::make_shared<ServiceMediationKit>();
}

void PostCallback(std::function<void()> fn) { CallbackThread::Instance().Post(std::move(fn)); }
void FlushCallbacks() { CallbackThread::Instance().Flush(); }

// Checks the service's answer field by field and copies it into out. On failure error says why,
// and out may be partly filled, so the caller has to discard it, as FetchAd does with its local
// ad.
bool ParseAnswer(const std::string& body, AdCreative& out, std::string& error) {
    // The last argument turns parse exceptions off; broken text comes back as a discarded value,
    // which the next test catches.
    engine::Json j = engine::Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the ad service's answer is not a JSON object";
        return false;
    }
    auto filled = j.find("filled");
    if (filled == j.end() || !filled->is_boolean()) {
        error = "the ad service's answer has no \"filled\"";
        return false;
    }
    // No ad to serve is a valid answer but still a failure for the caller. The service's reason is
    // cut to 120 bytes, giving a text such as "no fill: limit reached".
    if (!filled->get<bool>()) {
        error = "no fill";
        if (auto why = j.find("reason"); why != j.end() && why->is_string())
            error += ": " + why->get<std::string>().substr(0, 120);
        return false;
    }
    // A missing key is accepted and leaves the field's default; a wrong type or an overlong text
    // rejects the whole ad. The length is counted in bytes, so accented letters use up more than
    // one.
    auto text = [&](const char* key, size_t max, std::string& into) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_string() || it->get_ref<const std::string&>().size() > max) {
            error = std::string("the ad's \"") + key + "\" is not a text of at most " + std::to_string(max) + " characters";
            return false;
        }
        into = it->get<std::string>();
        return true;
    };
    auto seconds = [&](const char* key, float& into) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 120) {
            error = std::string("the ad's \"") + key + "\" is not a number of seconds from 0 to 120";
            return false;
        }
        into = static_cast<float>(it->get<double>());
        return true;
    };
    if (!text("id", 64, out.id) || !text("line", 200, out.line) || !text("picture", 100, out.pictureName) ||
        !seconds("closeAfterSeconds", out.closeAfterSeconds))
        return false;
    // The reward time defaults to the close time, so this has to follow the reading of
    // closeAfterSeconds: 5 seconds to close and no reward time give a reward at 5.
    out.rewardAfterSeconds = out.closeAfterSeconds;
    if (!seconds("rewardAfterSeconds", out.rewardAfterSeconds)) return false;
    if (!out.pictureName.empty() && !SafePictureName(out.pictureName)) {
        error = "the ad's picture name is not a plain file name";
        return false;
    }
    auto paid = j.find("paid");
    // Payment is optional, but once present it must be complete: whole micros from 0 up and a
    // currency of three capital letters. "USD" passes, "usd" does not.
    if (paid != j.end()) {
        if (!paid->is_object()) {
            error = "the ad's \"paid\" is not an object";
            return false;
        }
        auto micros = paid->find("valueMicros");
        auto currency = paid->find("currency");
        if (micros == paid->end() || !micros->is_number_integer() || micros->get<int64_t>() < 0) {
            error = "the ad's revenue is not a whole number of micros of 0 or more";
            return false;
        }
        if (currency == paid->end() || !currency->is_string() || currency->get_ref<const std::string&>().size() != 3) {
            error = "the ad's currency is not a three-letter code";
            return false;
        }
        for (unsigned char c : currency->get_ref<const std::string&>())
            if (!std::isupper(c)) {
                error = "the ad's currency is not a three-letter code";
                return false;
            }
        out.paid.valueMicros = micros->get<int64_t>();
        out.paid.currencyCode = currency->get<std::string>();
        out.paid.precision = 3;
    }
    return true;
}

}  // namespace AdService

// ---------------------------------------------------------------- drawing

void AdServiceScreen::Update() {
    // Unscaled time, so the countdown goes on while the game's time scale is 0.
    shownSeconds += engine::Time::unscaledDeltaTime();
    // A negative reward time marks an ad without a reward, and rewardEarned limits the handler to
    // one call. The reward is tested before the button is revealed, so with both at 5 seconds it
    // is earned first. With close at 5 and reward at 10, closing at 7 earns nothing.
    if (rewardAfterSeconds >= 0 && !rewardEarned && shownSeconds >= rewardAfterSeconds) {
        rewardEarned = true;
        if (onEarned) onEarned();
    }
    if (engine::GameObject* button = closeButton.get())
        if (!button->activeSelf() && shownSeconds >= closeAfterSeconds) button->SetActive(true);
}

void AdServiceScreen::Close() {
    // Makes a second close while the object is going away harmless, so the closed handler runs
    // once.
    if (gameObject()->IsDestroying()) return;
    // Taken out of the component before the object is destroyed and called last, so the handler
    // does not depend on the screen's own state.
    auto closed = std::move(onClosed);
    onClosed = nullptr;
    engine::Destroy(gameObject());
    if (closed) closed();
}

// Builds the full-screen canvas from code and returns its component; the caller then attaches
// onEarned and onClosed. The texture must already be registered under textureName if the ad has a
// picture.
AdServiceScreen* AdServiceScreen::ShowFullScreen(const AdCreative& ad, const std::string& textureName, bool rewarded) {
    engine::GameObject* root = MakeUi("AdFullScreen", nullptr);
    Fill(root->GetComponent<engine::RectTransform>());
    // Higher than the banner's 900, so a full-screen ad covers a banner that is up at the same
    // time.
    root->AddComponent<engine::Canvas>()->sortingOrder = 1000;
    auto* backdrop = root->AddComponent<engine::Image>();
    backdrop->color = engine::Color(0, 0, 0, 1);
    // Keeps the ad on screen through a scene change, so the player can still close it and the
    // close is reported.
    engine::DontDestroyOnLoad(root);

    engine::GameObject* picture = MakeUi("AdPicture", root);
    auto* prt = picture->GetComponent<engine::RectTransform>();
    // The picture takes the height from 22% to 92%, and the line below it 6% to 20%, so the two do
    // not overlap at any screen size.
    prt->anchorMin = {0.1f, 0.22f};
    prt->anchorMax = {0.9f, 0.92f};
    prt->sizeDelta = {0, 0};
    auto* raw = picture->AddComponent<engine::RawImage>();
    raw->texture = ad.picture ? textureName : "";
    raw->raycastTarget = false;

    engine::GameObject* line = MakeUi("AdLine", root);
    auto* lrt = line->GetComponent<engine::RectTransform>();
    lrt->anchorMin = {0.1f, 0.06f};
    lrt->anchorMax = {0.9f, 0.2f};
    lrt->sizeDelta = {0, 0};
    auto* text = line->AddComponent<engine::Text>();
    text->text = ad.line;
    text->fontSize = 34;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->raycastTarget = false;

    engine::GameObject* close = MakeUi("AdCloseButton", root);
    auto* crt = close->GetComponent<engine::RectTransform>();
    // Anchors and pivot all sit in the top right corner, so the 72 by 72 button stays 24 units
    // inside both edges.
    crt->anchorMin = crt->anchorMax = crt->pivot = {1, 1};
    crt->anchoredPosition = {-24, -24};
    crt->sizeDelta = {72, 72};
    close->AddComponent<engine::Image>()->color = engine::Color(0.15f, 0.15f, 0.15f, 0.9f);
    auto* button = close->AddComponent<engine::Button>();
    engine::GameObject* x = MakeUi("AdCloseLabel", close);
    Fill(x->GetComponent<engine::RectTransform>());
    auto* label = x->AddComponent<engine::Text>();
    label->text = "X";
    label->fontSize = 40;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    // Hidden at first; Update reveals it once closeAfterSeconds have passed. A close time of 0
    // shows it at the first Update.
    close->SetActive(false);

    auto* screen = root->AddComponent<AdServiceScreen>();
    screen->closeAfterSeconds = ad.closeAfterSeconds;
    // Update skips the reward for a negative time, so an ad shown without a reward ignores the
    // service's reward time.
    screen->rewardAfterSeconds = rewarded ? ad.rewardAfterSeconds : -1.f;
    screen->closeButton = close;
    // The listener goes through a reference that can turn null, so a click after the screen is
    // gone does nothing.
    engine::Ref<AdServiceScreen> self = screen;
    button->onClick.AddListener([self] {
        if (AdServiceScreen* s = self.get()) s->Close();
    }, screen);
    return screen;
}

// Builds a banner as a full-size canvas with a strip at one edge or corner, and returns the root.
// The caller owns it and has to destroy it, since it survives scene changes.
engine::GameObject* AdServiceScreen::MakeBanner(const AdCreative& ad, const std::string& textureName, adkit::AdSize size,
                                                adkit::AdPosition position) {
    engine::GameObject* root = MakeUi("AdBanner", nullptr);
    Fill(root->GetComponent<engine::RectTransform>());
    root->AddComponent<engine::Canvas>()->sortingOrder = 900;
    engine::DontDestroyOnLoad(root);
    engine::GameObject* strip = MakeUi("AdBannerStrip", root);
    auto* rt = strip->GetComponent<engine::RectTransform>();
    // Starts at the top centre, with x running from left to right and y from bottom to top; bottom
    // right is {1, 0}.
    engine::Vector2 corner{0.5f, 1};
    if (position == AdPosition::TopLeft) corner = {0, 1};
    if (position == AdPosition::TopRight) corner = {1, 1};
    if (position == AdPosition::Bottom) corner = {0.5f, 0};
    if (position == AdPosition::BottomLeft) corner = {0, 0};
    if (position == AdPosition::BottomRight) corner = {1, 0};
    // Using the same point for anchors and pivot puts the strip against its edge from the inside,
    // whatever its size.
    rt->anchorMin = rt->anchorMax = rt->pivot = corner;
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {static_cast<float>(size.width), static_cast<float>(size.height)};
    root->AddComponent<AdServiceBanner>()->strip = rt;
    strip->AddComponent<engine::Image>()->color = engine::Color(0.1f, 0.1f, 0.1f, 1);
    engine::GameObject* picture = MakeUi("AdBannerPicture", strip);
    auto* prt = picture->GetComponent<engine::RectTransform>();
    prt->anchorMin = {0, 0};
    // The picture fills the left 30% of the strip and the line starts at 32%: on a 320 wide banner
    // that is 96 units, then the text from about 102.
    prt->anchorMax = {0.3f, 1};
    prt->sizeDelta = {0, 0};
    auto* raw = picture->AddComponent<engine::RawImage>();
    raw->texture = ad.picture ? textureName : "";
    engine::GameObject* line = MakeUi("AdBannerLine", strip);
    auto* lrt = line->GetComponent<engine::RectTransform>();
    lrt->anchorMin = {0.32f, 0};
    lrt->anchorMax = {1, 1};
    lrt->sizeDelta = {0, 0};
    auto* text = line->AddComponent<engine::Text>();
    text->text = ad.line;
    text->fontSize = 14;
    text->alignment = engine::TextAnchor::MiddleLeft;
    return root;
}
