#pragma once
// The ad kits the game ships: clients of the ad service (tools/adservice) over HTTP(S). An ad
// request is one GET of "<address>/ad?network=..&format=..&unit=..&npa=0|1", whose JSON answer says
// whether it is filled, its picture and line, how long before it may be closed and what it paid;
// the picture comes from "<address>/pictures/<name>". Answers are bounded in time and size and
// checked field by field; anything else is a failed load with one reason. Loads run on worker
// threads and every kit callback and event is raised on the kit's own callback thread.
//
// Shown ads are drawn as UI (a full-screen canvas with the picture, the line and a close control
// that appears after the ad's time, or a banner strip), so the window front end draws them and
// headless runs and tests press the same close button.
#include "services/AdKit.hpp"

#include "engine/Reflect.hpp"

namespace engine {
class RectTransform;
class Texture2D;
}

// What one filled answer of the service shows and pays.
struct AdCreative {
    std::string id;
    std::string line;
    std::string pictureName;
    std::shared_ptr<engine::Texture2D> picture;
    float closeAfterSeconds = 3;
    float rewardAfterSeconds = 3;
    adkit::AdValue paid;
};

namespace AdService {
// The service's address ("http://127.0.0.1:8090"); empty: no service, no kits, no ads.
void SetAddress(const std::string& address);
const std::string& Address();
// Bounds of one exchange with the service.
inline double timeoutSeconds = 5;
inline size_t maxAnswerBytes = 64u << 10;
inline size_t maxPictureBytes = 4u << 20;

// The kits over the configured service; null without an address.
std::shared_ptr<adkit::IDirectAdKit> MakeDirectKit();
std::shared_ptr<adkit::IMediationKit> MakeMediationKit();

// Reads one ad answer; the reason in `error` when it is not a filled, well-formed ad.
bool ParseAnswer(const std::string& body, AdCreative& out, std::string& error);
// Runs `fn` on the kits' callback thread.
void PostCallback(std::function<void()> fn);
// Waits until the callback thread has run everything posted before the call (tests).
void FlushCallbacks();
}  // namespace AdService

// The drawn ad: a full-screen canvas (picture, line, close control after its time) or a banner
// strip. Counts real time, so a frozen game still shows and closes its ad.
// On a banner's root: the strip it shows (the HUD keeps clear of the top ones).
class AdServiceBanner final : public engine::Component {
    SKY_COMPONENT(AdServiceBanner, engine::Component)
public:
    engine::Ref<engine::RectTransform> strip;
};

class AdServiceScreen final : public engine::Component {
    SKY_COMPONENT(AdServiceScreen, engine::Component)
public:
    float closeAfterSeconds = 3;
    float rewardAfterSeconds = -1;  // below 0: no reward
    float shownSeconds = 0;
    bool rewardEarned = false;
    engine::Ref<engine::GameObject> closeButton;
    std::function<void()> onEarned;
    std::function<void()> onClosed;

    void Update() override;
    void Close();

    // Builds the full-screen ad.
    static AdServiceScreen* ShowFullScreen(const AdCreative& ad, const std::string& textureName, bool rewarded);
    // Builds a banner strip of the size in pixels at a corner or the top centre; starts hidden.
    static engine::GameObject* MakeBanner(const AdCreative& ad, const std::string& textureName, adkit::AdSize size,
                                          adkit::AdPosition position);
};
