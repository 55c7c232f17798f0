#pragma once
// The daily reward calendar: a row of day cells; a reward becomes claimable 24 hours after
// the last claim, a claim on the next day carries the streak on, a whole day missed starts it
// again at day 1. Time comes from the local clock or, when a time service is set, from the
// service once per run, then runs on with the frame clock. Times are UTC seconds since the
// epoch, so a time zone or summer-time change moves nothing.
#include "engine/Reflect.hpp"
#include "engine/Event.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace Pellucan {

// One entry of a reward list.
struct Reward {
    SKY_RECORD(Reward)
public:
    std::string unit;
    int reward = 0;
    std::string sprite;
};

// "yyyy-MM-ddTHH:mm[:ss[.fffffff]]" followed by "Z" or "+HH:MM"/"-HH:MM": UTC seconds since
// the epoch, or nothing when the text is not such a time.
std::optional<double> ParseDateTime(const std::string& text);
// The round-trip form, in UTC: "2026-12-27T10:00:00.0000000+00:00".
std::string FormatRoundTrip(double utcSeconds);
// "{0:D2}:{1:D2}:{2:D2}" of hours (within the day), minutes and seconds; negative spans are 0.
std::string GetFormattedTime(double seconds);

// The online time shared by every calendar of the run.
class WorldClockBuilder {
public:
    enum class State { NotInitialized = 0, Initializing = 1, Initialized = 2, FailedToInitialize = 3 };
    static State currentState;
    static double worldClockDate;  // UTC seconds
    static std::string errorMessage;
    static int connectrionRetries;  // attempts in this run; a failed run does not ask again
    // Starts the request; the state ends Initialized or FailedToInitialize.
    static void InitializeWorldClock(const std::string& url, int maxRetries);
    // Back to a run that asked nothing (tests and a new launch).
    static void Reset();

private:
    static void Attempt(std::string url, int maxRetries);
};

// The time base both calendars share: the local clock, or the time service read once per run,
// then advanced by the frame clock.
class DailyRewardsCore : public engine::Component {
    SKY_COMPONENT(DailyRewardsCore, engine::Component)
public:
    int instanceId = 0;
    // Use the time service when one is set (SKYLINE_WORLD_CLOCK_URL or worldClockUrl).
    bool useWorldClockApi = true;
    std::string worldClockUrl;
    int maxRetries = 3;
    bool isErrorConnect = false;
    std::string errorMessage;
    bool isInitialized = false;
    double now = 0;  // UTC seconds

    engine::Event<bool, std::string> onInitialize;

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void RefreshTime();
    virtual void TickTime();
    // The key for this calendar ("LastReward", or "LastReward_5" for id 5).
    std::string Key(const std::string& name) const;
    // The address in use: the environment's, else the scene's.
    std::string TimeServiceUrl() const;

    static double LocalClock();

protected:
    // The time is known: each calendar reads its saved state and says it is ready.
    virtual void Ready() = 0;
    bool UsesService() const { return useWorldClockApi && !TimeServiceUrl().empty(); }

private:
    bool waiting_ = false;
};

class DailyRewards : public DailyRewardsCore {
    SKY_COMPONENT(DailyRewards, DailyRewardsCore)
public:
    std::vector<Reward> rewards;
    double lastRewardTime = 0;
    int availableReward = 0;
    int lastReward = 0;
    bool keepOpen = true;
    double debugTime = 0;  // seconds, whole hours

    engine::Event<int> onClaimPrize;

    void CheckRewards();
    void ClaimPrize();
    // Seconds until the next claim (negative once due).
    double GetTimeDifference() const;
    Reward GetReward(int day) const;
    void Reset();
    void LoadDebugTime();

protected:
    void Ready() override;
};

// The timed reward: a countdown (an hour by default) after which one of the rewards can be
// claimed; a claim starts the countdown again.
class TimedRewards : public DailyRewardsCore {
    SKY_COMPONENT(TimedRewards, DailyRewardsCore)
public:
    double lastRewardTime = 0;  // UTC seconds: the running countdown's start
    double timer = 0;           // seconds left
    float maxTime = 3600.f;
    bool isRewardRandom = false;
    std::vector<Reward> rewards;
    bool canClaim = false;

    engine::Event<> onCanClaim;
    engine::Event<int> onClaimPrize;

    void LoadTimerData();
    void CheckCanClaim();
    void ClaimReward(int index);
    Reward GetReward(int index) const;
    void Reset();
    void TickTime() override;
    void OnApplicationPause(bool paused) override;

protected:
    void Ready() override;
};

// One day cell.
class DailyRewardUI : public engine::Component {
    SKY_COMPONENT(DailyRewardUI, engine::Component)
public:
    enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };
    int day = 0;
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    bool showRewardName = true;
    engine::Ref<engine::Text> textDay;
    engine::Ref<engine::Text> textReward;
    engine::Ref<engine::GameObject> earnedTag;
    engine::Ref<engine::GameObject> availableTag;

    void Initialize();
    void Refresh();
};

// The daily panel, on the object of its calendar.
class DailyRewardsInterface : public engine::Component {
    SKY_COMPONENT(DailyRewardsInterface, engine::Component)
public:
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> buttonClaim;
    engine::Ref<engine::GameObject> buttonClose;
    engine::Ref<engine::Text> textInfo;
    engine::Ref<engine::GameObject> panelReward;
    engine::Ref<engine::Text> textRewardMessage;
    std::vector<engine::Ref<DailyRewardUI>> dailyRewardsUI;
    // Show the panel by itself once the calendar is ready (when claimable, or always with
    // keepOpen); off, it opens from its HUD button only.
    bool showWhenReady = true;
    bool readyToClaim = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void UpdateUI();
    void CheckTimeDifference();
    void OnClaimClick();
    void OnCloseClick();
    void OnCloseRewardClick();
    // The HUD's rewards button.
    void OpenPanel();

private:
    engine::Ref<DailyRewards> rewards_;
    bool ticking_ = false;
    // The frame the time was read in: its own frame time lies before the reading.
    uint64_t readFrame_ = 0;
    void OnInitialize(bool error, const std::string& message);
    void OnClaimPrize(int day);
};

// One reward button of the timed panel's choice.
class TimedRewardUI : public engine::Component {
    SKY_COMPONENT(TimedRewardUI, engine::Component)
public:
    int index = 0;
    Reward reward;
    engine::Ref<engine::Text> textReward;
    engine::Ref<engine::Text> textUnit;
    engine::Ref<engine::GameObject> button;

    void Initialize();
};

// The timed panel, on the object of its calendar.
class TimedRewardsInterface : public engine::Component {
    SKY_COMPONENT(TimedRewardsInterface, engine::Component)
public:
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> buttonClaim;
    engine::Ref<engine::Text> textInfo;
    engine::Ref<engine::GameObject> panelChoice;
    engine::Ref<engine::Transform> rewardsGrid;
    engine::TemplateRef prefabRewardButton;
    engine::Ref<engine::GameObject> panelReward;
    engine::Ref<engine::Text> textRewardMessage;
    // Show the panel by itself once the time is known; off, it opens from its HUD button.
    bool showWhenReady = true;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void OnClaimClick();
    void Claim(int index);
    void OnCloseClick();
    void OnCloseRewardClick();
    void OpenPanel();
    std::vector<engine::Ref<TimedRewardUI>> rewardButtons;

private:
    engine::Ref<TimedRewards> rewards_;
    bool ticking_ = false;
    uint64_t readFrame_ = 0;
    void OnInitialize(bool error, const std::string& message);
    void OnCanClaim();
    void ShowTime();
};

}  // namespace Pellucan
