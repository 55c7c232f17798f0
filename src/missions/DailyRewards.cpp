/*
 * Runs two reward calendars, one by the day and one by a countdown, on a common time base. The
 * base takes its time from the local clock or from one service reading shared by the calendars,
 * then calls Ready(), where a calendar loads its saved state and fires onInitialize. The panels
 * subscribe to that event in OnEnable and afterwards advance the calendar's time from their own
 * Update. A claim travels from button to panel to calendar; it is saved in PrefStore and paid
 * through Data_Container, and the panel compares the wallet before and after to tell what was
 * paid.
 */
#include "missions/DailyRewards.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Web.hpp"
#include "engine/Assets.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Pellucan {

SKY_DEFINE_RECORD(Reward) {
    r.Field("unit", &Reward::unit);
    r.Field("reward", &Reward::reward);
    r.Field("sprite", &Reward::sprite);
}

namespace {
constexpr double kDay = 86400.0;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    y -= m <= 2;
    // Blocks of 400 years all have 146097 days. The adjustment for negative years makes the
    // division round down, so yoe stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0, and 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant moves day 0 to 1970-01-01: that date has era 4 and doe 135080, and 4 * 146097 +
    // 135080 is exactly 719468.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year. Day 0 gives era 4, yoe 369, doy
// 306 and mp 10, which is day 1 of month 1; the year is 369 + 1600, plus one because January
// belongs to the next civil year: 1970.
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Reads exactly n decimal digits, with no sign or space allowed. The length is checked first, so a
// short string fails without being read past its end. After a failure `out` may hold a partial
// number and must not be used.
bool Digits(const std::string& s, size_t at, size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
}  // namespace

// Turns a date and time with a zone into UTC seconds since 1970, or nothing if any part is
// malformed. Seconds and their fraction are optional, the zone is not. For example,
// 2024-01-01T02:00+02:00 has an offset of 7200 and gives 1704067200, the same as midnight with Z.
std::optional<double> ParseDateTime(const std::string& s) {
    int y, mo, d, h, mi, sec = 0;
    // The size test stands before the first direct index, so the separators up to position 13 can
    // be read without further checks.
    if (!Digits(s, 0, 4, y) || s.size() < 16 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' || !Digits(s, 8, 2, d) ||
        s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi))
        return std::nullopt;
    size_t at = 16;
    double fraction = 0;
    if (at < s.size() && s[at] == ':') {
        if (!Digits(s, at + 1, 2, sec)) return std::nullopt;
        at += 3;
        if (at < s.size() && s[at] == '.') {
            double scale = 0.1;
            size_t i = at + 1;
            // Reads at most nine digits. A tenth would be left at `at`, where the zone check
            // refuses it; a point with no digit after it is refused just below.
            for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && i < at + 10; ++i, scale /= 10) fraction += (s[i] - '0') * scale;
            if (i == at + 1) return std::nullopt;
            at = i;
        }
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    int offset = 0;
    // The zone must end the string: either a single Z, which leaves the offset at zero, or exactly
    // six characters such as +02:00. Anything else, including no zone at all, is refused.
    if (at < s.size() && s[at] == 'Z' && at + 1 == s.size()) {
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-') && at + 6 == s.size() && s[at + 3] == ':') {
        int oh, om;
        if (!Digits(s, at + 1, 2, oh) || !Digits(s, at + 4, 2, om) || oh > 14 || om > 59) return std::nullopt;
        offset = (oh * 3600 + om * 60) * (s[at] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // The day must exist in its month (no 31 February).
    int cy, cm, cd;
    // 30 February 2023, for example, becomes a day number that reads back as 2 March, so the
    // comparison fails.
    const long long days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    CivilFromDays(days, cy, cm, cd);
    if (cy != y || cm != mo || cd != d) return std::nullopt;
    // The offset is subtracted because a zone ahead of UTC shows a later wall time for the same
    // instant.
    return static_cast<double>(days) * kDay + h * 3600.0 + mi * 60.0 + sec + fraction - offset;
}

// Writes a UTC time with seven fraction digits and an explicit +00:00, a form ParseDateTime
// accepts. The saved times depend on this pair staying in step.
std::string FormatRoundTrip(double t) {
    const double whole = std::floor(t);
    const long long secs = static_cast<long long>(whole);
    // Rounds down for times before 1970 too: -1 second gives day -1 and a rest of 86399, which is
    // 23:59:59 of the day before.
    long long days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    long long rest = secs - days * 86400;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    const long long ticks = std::llround((t - whole) * 1e7) % 10000000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%07lld+00:00", y, m, d, rest / 3600, rest / 60 % 60, rest % 60,
                  ticks);
    return buf;
}

// Drops the fraction and treats zero, negative and NaN input as 00:00:00; 3661.9 gives 01:01:01.
// Whole days are left out of the hours.
std::string GetFormattedTime(double seconds) {
    const long long s = seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600 % 24, s / 60 % 60, s % 60);
    return buf;
}

// ---- The online time ----

WorldClockBuilder::State WorldClockBuilder::currentState = WorldClockBuilder::State::NotInitialized;
// UTC seconds, meaningful once the state is Initialized. TickTime writes the advanced time back
// here, so a calendar that starts later picks up the current value rather than the first reading.
double WorldClockBuilder::worldClockDate = 0;
std::string WorldClockBuilder::errorMessage;
// Failed attempts since the last Reset, which is also what Attempt compares with its limit.
int WorldClockBuilder::connectrionRetries = 0;

// Puts the shared state back to NotInitialized, so the next calendar to start with the service
// sends a new request with a full set of attempts.
void WorldClockBuilder::Reset() {
    currentState = State::NotInitialized;
    worldClockDate = 0;
    errorMessage.clear();
    connectrionRetries = 0;
}

void WorldClockBuilder::InitializeWorldClock(const std::string& url, int maxRetries) {
    // Set before the request goes out: another calendar starting meanwhile sees that the state is
    // no longer NotInitialized and sends no second request.
    currentState = State::Initializing;
    Attempt(url, maxRetries);
}

// Sends one request and calls itself again from the reply when that failed or was not status 200.
// The limit counts all attempts, not just repeats: with maxRetries 3, requests go out at counts 0,
// 1 and 2, and the next call gives up with the last error. With 0, nothing is sent.
void WorldClockBuilder::Attempt(std::string url, int maxRetries) {
    auto fail = [](const std::string& why) {
        errorMessage = why;
        engine::Log::Error("Error Loading World Clock:" + errorMessage);
        currentState = State::FailedToInitialize;
        engine::Report::Note("world clock failed", {{"error", errorMessage}});
    };
    if (connectrionRetries >= maxRetries) {
        fail(errorMessage.empty() ? "no attempts left" : errorMessage);
        return;
    }
    engine::Web::Request request;
    request.url = url;
    request.timeoutSeconds = 5;
    request.maxBytes = 64 * 1024;
    // The URL, limit and failure handler are captured by value, so the reply does not depend on
    // this call's locals.
    engine::Web::Send(request, [url, maxRetries, fail](engine::Web::Response response) {
        if (!response.ok() || response.status != 200) {
            ++connectrionRetries;
            engine::Log::Error("Error Loading World Clock. Retrying connection " + std::to_string(connectrionRetries));
            errorMessage = response.ok() ? "HTTP status " + std::to_string(response.status) : response.error;
            Attempt(url, maxRetries);
            return;
        }
        // A reply that is not the expected object fails the same way as no reply: no claim in
        // this run rather than a calendar that waits for ever.
        const engine::Json doc = engine::Json::parse(response.body, nullptr, false);
        if (!doc.is_object() || !doc.contains("currentDateTime") || !doc["currentDateTime"].is_string()) {
            fail("the time service's reply has no currentDateTime");
            return;
        }
        const std::string text = doc["currentDateTime"].get<std::string>();
        std::optional<double> when = ParseDateTime(text);
        if (!when) {
            fail("the time service's currentDateTime is not a time: " + text.substr(0, 64));
            return;
        }
        // The service's minutes carry no seconds: the local clock's seconds stand in.
        if (text.size() >= 17 && text[16] != ':') *when += std::fmod(std::floor(DailyRewards::LocalClock()), 60.0);
        // The time is stored before the state changes, because a waiting calendar copies it as
        // soon as it sees Initialized.
        worldClockDate = *when;
        engine::Log::Info("World Clock Time: " + FormatRoundTrip(worldClockDate).substr(0, 19));
        currentState = State::Initialized;
        engine::Report::Note("world clock read", {{"time", FormatRoundTrip(worldClockDate)}});
    });
}

// ---- The time base ----

SKY_DEFINE_COMPONENT(DailyRewardsCore) {
    using C = DailyRewardsCore;
    r.Field("instanceId", &C::instanceId);
    r.Field("useWorldClockApi", &C::useWorldClockApi);
    r.Field("worldClockUrl", &C::worldClockUrl);
    r.Field("maxRetries", &C::maxRetries);
}

// Seconds with their fraction since the system clock's epoch, comparable with what ParseDateTime
// returns.
double DailyRewardsCore::LocalClock() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

// Instance 0 uses the bare name and instance 2 gets, for example, LastReward_2. Calendars of one
// kind need different ids, or they share saved entries; changing an id leaves the earlier progress
// under the old key.
std::string DailyRewardsCore::Key(const std::string& name) const {
    return instanceId == 0 ? name : name + "_" + std::to_string(instanceId);
}

// A non-empty environment variable takes precedence over the address set on the component.
std::string DailyRewardsCore::TimeServiceUrl() const {
    if (const char* env = std::getenv("SKYLINE_WORLD_CLOCK_URL"); env && *env) return env;
    return worldClockUrl;
}

// With the local clock the calendar is ready before this returns. With the service, Start leaves
// it waiting and Update finishes the job, even if the shared time was already there. The first
// calendar to start sends the request, with its own address and retry limit.
void DailyRewardsCore::Start() {
    if (!UsesService()) {
        now = LocalClock();
        isInitialized = true;
        Ready();
        return;
    }
    if (WorldClockBuilder::currentState == WorldClockBuilder::State::NotInitialized)
        WorldClockBuilder::InitializeWorldClock(TimeServiceUrl(), maxRetries);
    waiting_ = true;  // Update looks at the shared state every frame
}

void DailyRewardsCore::Update() {
    if (!waiting_) return;
    using S = WorldClockBuilder::State;
    if (WorldClockBuilder::currentState == S::Initialized) {
        // Cleared first so that Ready runs once. isInitialized is set before Ready because the
        // listeners it notifies may already use the calendar.
        waiting_ = false;
        now = WorldClockBuilder::worldClockDate;
        isInitialized = true;
        Ready();
    } else if (WorldClockBuilder::currentState == S::FailedToInitialize) {
        // isInitialized stays false on this path, so TickTime does nothing and the panels explain
        // the failure when opened.
        waiting_ = false;
        isErrorConnect = true;
        errorMessage = WorldClockBuilder::errorMessage;
        onInitialize.Invoke(true, errorMessage);
    }
}

void DailyRewardsCore::OnApplicationPause(bool paused) {
    if (!paused) RefreshTime();
}

// With the service this takes the shared time as last ticked and sends no request; otherwise it
// reads the local clock again, which includes time spent away.
void DailyRewardsCore::RefreshTime() { now = UsesService() ? WorldClockBuilder::worldClockDate : LocalClock(); }

// Uses unscaled frame time, so slowing or stopping game time does not hold up rewards. The shared
// time is assigned, not added to, so two calendars ticking in one frame do not count that frame
// twice.
void DailyRewardsCore::TickTime() {
    if (!isInitialized) return;
    now += engine::Time::unscaledDeltaTime();
    if (UsesService()) WorldClockBuilder::worldClockDate = now;
}

// ---- The daily calendar ----

SKY_DEFINE_COMPONENT(DailyRewards) {
    r.Field("rewards", &DailyRewards::rewards);
    r.Field("keepOpen", &DailyRewards::keepOpen);
    r.Field("onClaimPrize", &DailyRewards::onClaimPrize);
    r.Method("ClaimPrize", &DailyRewards::ClaimPrize);
    r.Method("Reset", &DailyRewards::Reset);
}

void DailyRewards::Ready() {
    // The order matters: CheckRewards needs the debug offset, and the listeners of onInitialize
    // read what CheckRewards worked out.
    LoadDebugTime();
    CheckRewards();
    onInitialize.Invoke(false, "");
}

// Stored as whole hours and held in seconds: a saved 24 becomes 86400.
void DailyRewards::LoadDebugTime() { debugTime = engine::PrefStore::Global().GetInt(Key("DebugTime"), 0) * 3600.0; }

// Works out from the saved claim which day is open; availableReward 0 means none. No whole day
// since the last claim opens nothing, one opens the next day, and more start again at day 1. It
// writes nothing to the store, so a restarted series is saved only with the next claim.
void DailyRewards::CheckRewards() {
    engine::PrefStore& store = engine::PrefStore::Global();
    const std::string saved = store.GetString(Key("LastRewardTime"));
    lastReward = store.GetInt(Key("LastReward"), 0);
    const std::string id = std::to_string(instanceId);
    if (saved.empty()) {
        availableReward = 1;
        engine::Log::Info("[" + id + "] first use: day 1 can be claimed");
        return;
    }
    std::optional<double> last = ParseDateTime(saved);
    if (!last) {
        // A saved time the calendar cannot read starts it over rather than locking it.
        engine::Log::Warning("[" + id + "] the saved reward time is not a time, starting again at day 1: " + saved.substr(0, 64));
        availableReward = 1;
        lastReward = 0;
        return;
    }
    lastRewardTime = *last;
    const double elapsed = (now + debugTime) - lastRewardTime;
    // Counts whole 24-hour periods, not calendar dates: 23 hours give 0, 47 hours give 1 and 48
    // hours give 2.
    const long long days = static_cast<long long>(std::fabs(elapsed / 3600.0) / 24.0);
    if (days == 0) {
        availableReward = 0;
        engine::Log::Info("[" + id + "] nothing to claim yet");
    } else if (days == 1) {
        // With seven rewards and day 7 claimed, the series wraps to day 1, and lastReward 0 clears
        // the claimed marks in the panel. With day 3 claimed, day 4 opens instead.
        if (lastReward == static_cast<int>(rewards.size())) {
            availableReward = 1;
            lastReward = 0;
            engine::Log::Info("[" + id + "] the last day was claimed: day 1 again");
        } else {
            availableReward = lastReward + 1;
            engine::Log::Info("[" + id + "] day " + std::to_string(availableReward) + " can be claimed");
        }
    } else {
        availableReward = 1;
        lastReward = 0;
        engine::Log::Info("[" + id + "] a day was missed: day 1 again");
    }
}

void DailyRewards::ClaimPrize() {
    if (availableReward >= 1) {
        // Copied because the CheckRewards call below changes availableReward, while the saved
        // entry, the report and the listeners all need the day being claimed.
        const int day = availableReward;
        engine::PrefStore& store = engine::PrefStore::Global();
        store.SetInt(Key("LastReward"), day);
        store.SetString(Key("LastRewardTime"), FormatRoundTrip(now + debugTime));
        // The claim time above includes the debug offset, so the offset has to survive a restart
        // as well; otherwise the next start would compare an unshifted time with a shifted one.
        store.SetInt(Key("DebugTime"), static_cast<int>(debugTime / 3600.0));
        // Written out before the listeners pay. If the game stops in between, the day counts as
        // claimed and is not offered a second time.
        store.Flush();
        engine::Report::Note("daily reward claimed", {{"day", day}, {"time", FormatRoundTrip(now + debugTime)}});
        onClaimPrize.Invoke(day);
    } else {
        engine::Log::Error("Error! The player is trying to claim the same reward twice.");
    }
    // Reads the fresh claim back, which sets availableReward to 0 and lastReward to the claimed
    // day.
    CheckRewards();
}

// Seconds until 24 hours after the last claim, zero or negative once they have passed. A claim
// made 20 hours ago leaves 86400 - 72000 = 14400, shown as 04:00:00.
double DailyRewards::GetTimeDifference() const { return lastRewardTime + kDay - (now + debugTime); }

// Days count from 1, so day 1 is entry 0. A day outside the list gives an empty Reward rather than
// a failure.
Reward DailyRewards::GetReward(int day) const {
    if (day < 1 || day > static_cast<int>(rewards.size())) return {};
    return rewards[day - 1];
}

// Removes the saved entries only. The fields in memory keep their values until CheckRewards and
// LoadDebugTime run again.
void DailyRewards::Reset() {
    engine::PrefStore& store = engine::PrefStore::Global();
    store.DeleteKey(Key("LastReward"));
    store.DeleteKey(Key("LastRewardTime"));
    store.DeleteKey(Key("DebugTime"));
    store.Flush();
}

// ---- One day cell ----

SKY_DEFINE_COMPONENT(DailyRewardUI) {
    r.Field("showRewardName", &DailyRewardUI::showRewardName);
    r.Field("textDay", &DailyRewardUI::textDay);
    r.Field("textReward", &DailyRewardUI::textReward);
    r.Field("earnedTag", &DailyRewardUI::earnedTag);
    r.Field("availableTag", &DailyRewardUI::availableTag);
}

void DailyRewardUI::Initialize() {
    if (engine::Text* t = textDay.get()) t->SetText("Day " + std::to_string(day));
    // An amount of 50 with unit "coins" reads "50 coins", or "50" with names off. Without a
    // positive amount the unit alone is shown, so it can serve as the whole label.
    std::string amount = reward.reward > 0 ? std::to_string(reward.reward) + (showRewardName ? " " + reward.unit : "") : reward.unit;
    if (engine::Text* t = textReward.get()) t->SetText(amount);
}

// The two tags exclude each other, and a day that is neither open nor claimed shows neither.
void DailyRewardUI::Refresh() {
    if (engine::GameObject* o = availableTag.get()) o->SetActive(state == DailyRewardState::UNCLAIMED_AVAILABLE);
    if (engine::GameObject* o = earnedTag.get()) o->SetActive(state == DailyRewardState::CLAIMED);
}

// ---- The daily panel ----

SKY_DEFINE_COMPONENT(DailyRewardsInterface) {
    using I = DailyRewardsInterface;
    r.Field("canvas", &I::canvas);
    r.Field("buttonClaim", &I::buttonClaim);
    r.Field("buttonClose", &I::buttonClose);
    r.Field("textInfo", &I::textInfo);
    r.Field("panelReward", &I::panelReward);
    r.Field("textRewardMessage", &I::textRewardMessage);
    r.Field("dailyRewardsUI", &I::dailyRewardsUI);
    r.Field("showWhenReady", &I::showWhenReady);
    r.Method("OnClaimClick", &I::OnClaimClick);
    r.Method("OnCloseClick", &I::OnCloseClick);
    r.Method("OnCloseRewardClick", &I::OnCloseRewardClick);
    r.Method("OpenPanel", &I::OpenPanel);
}

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->SetActive(on);
}
void Say(const engine::Ref<engine::Text>& t, const std::string& text) {
    if (engine::Text* x = t.get()) x->SetText(text);
}
}  // namespace

void DailyRewardsInterface::Awake() {
    Show(canvas, false);
    // Found here because OnEnable subscribes through this reference; without a DailyRewards
    // component the panel's handlers do nothing with the calendar.
    rewards_ = GetComponent<DailyRewards>();
}

void DailyRewardsInterface::OnEnable() {
    if (DailyRewards* r = rewards_.get()) {
        // Passing `this` as the owner is what lets OnDisable remove both listeners without keeping
        // handles.
        r->onClaimPrize.AddListener([this](int day) { OnClaimPrize(day); }, this);
        r->onInitialize.AddListener([this](bool error, std::string message) { OnInitialize(error, message); }, this);
    }
}

void DailyRewardsInterface::OnDisable() {
    if (DailyRewards* r = rewards_.get()) {
        r->onClaimPrize.RemoveListeners(this);
        r->onInitialize.RemoveListeners(this);
    }
}

void DailyRewardsInterface::Start() {
    Show(buttonClose, false);
    DailyRewards* r = rewards_.get();
    if (!r) return;
    // Pairs cells with rewards up to the shorter of the two lists; cell 0 becomes day 1. UpdateUI
    // later relies on these day numbers.
    for (size_t i = 0; i < dailyRewardsUI.size() && i < r->rewards.size(); ++i)
        if (DailyRewardUI* cell = dailyRewardsUI[i].get()) {
            cell->day = static_cast<int>(i) + 1;
            cell->reward = r->GetReward(cell->day);
            cell->Initialize();
        }
}

void DailyRewardsInterface::OnInitialize(bool error, const std::string& message) {
    if (error) {
        engine::Report::Note("daily rewards off", {{"error", message}});
        return;
    }
    UpdateUI();
    DailyRewards* r = rewards_.get();
    // Opens by itself only when there is something to claim or the calendar is meant to stay open.
    if (showWhenReady && r && (r->availableReward > 0 || r->keepOpen)) Show(canvas, true);
    CheckTimeDifference();
    ticking_ = true;
    // The time was read in this frame, so Update skips its tick here; adding the frame's duration
    // would count time from before the reading.
    readFrame_ = engine::Time::frameCount();
}

void DailyRewardsInterface::OpenPanel() {
    DailyRewards* r = rewards_.get();
    // Before the time is known there is no reliable state to draw, so the panel opens with just an
    // explanation.
    if (!r || !r->isInitialized) {
        Say(textInfo, r && r->isErrorConnect ? "Rewards are off: the time service did not answer." : "Getting the time...");
        Show(canvas, true);
        return;
    }
    UpdateUI();
    CheckTimeDifference();
    Show(canvas, true);
    engine::Report::Note("daily rewards shown", {{"available", r->availableReward}, {"lastReward", r->lastReward}});
}

// The panel drives the calendar's clock, starting after a successful initialization. The check
// then renews the countdown text or opens the next day.
void DailyRewardsInterface::Update() {
    if (!ticking_) return;
    if (DailyRewards* r = rewards_.get(); r && engine::Time::frameCount() != readFrame_) r->TickTime();
    CheckTimeDifference();
}

void DailyRewardsInterface::UpdateUI() {
    DailyRewards* r = rewards_.get();
    if (!r) return;
    // The cells below are drawn from the result of this call, so it has to come first.
    r->CheckRewards();
    const bool canClaim = r->availableReward > 0;
    for (const auto& ref : dailyRewardsUI) {
        DailyRewardUI* cell = ref.get();
        if (!cell) continue;
        using St = DailyRewardUI::DailyRewardState;
        // With day 3 claimed and day 4 open, cells 1 to 3 are claimed, 4 is available and the rest
        // are not. Right after claiming day 4, availableReward is 0 and cells 1 to 4 are claimed.
        if (cell->day == r->availableReward) {
            cell->state = St::UNCLAIMED_AVAILABLE;
        } else if (cell->day <= r->lastReward) {
            cell->state = St::CLAIMED;
        } else {
            cell->state = St::UNCLAIMED_UNAVAILABLE;
        }
        cell->Refresh();
    }
    Show(buttonClaim, canClaim);
    Show(buttonClose, !canClaim);
    if (canClaim) Say(textInfo, "You can claim your reward!");
    // While this is true CheckTimeDifference returns early and leaves the claim message in place.
    readyToClaim = canClaim;
    engine::Report::Game()["dailyRewards"] = {{"available", r->availableReward}, {"lastReward", r->lastReward}};
}

void DailyRewardsInterface::CheckTimeDifference() {
    DailyRewards* r = rewards_.get();
    if (readyToClaim || !r) return;
    const double left = r->GetTimeDifference();
    if (left <= 0) {
        // Set before the redraw; UpdateUI then replaces it with what the saved claim really
        // allows.
        readyToClaim = true;
        UpdateUI();
    } else {
        Say(textInfo, "Come back in " + GetFormattedTime(left) + " for your next reward");
    }
}

void DailyRewardsInterface::OnClaimClick() {
    if (DailyRewards* r = rewards_.get()) r->ClaimPrize();
    // UpdateUI sets the flag again from the state after the claim; once it is false, the next
    // Update shows the countdown to the following day.
    readyToClaim = false;
    UpdateUI();
}

void DailyRewardsInterface::OnCloseClick() { Show(canvas, false); }

void DailyRewardsInterface::OnCloseRewardClick() {
    Show(panelReward, false);
    DailyRewards* r = rewards_.get();
    // Closing the message closes the whole panel too, unless the calendar is set to stay open.
    if (r && !r->keepOpen) Show(canvas, false);
}

void DailyRewardsInterface::OnClaimPrize(int day) {
    DailyRewards* r = rewards_.get();
    if (!r) return;
    const Reward reward = r->GetReward(day);
    const long long before = Data_Container::Instance() ? Data_Container::Instance()->Coins() : 0;
    // The wallet counts days from 0, the calendar from 1. The coins are compared around the call
    // because the amount actually paid can differ from the amount in the list.
    Data_Container::DailyRewardCallBack(day - 1, reward.reward);
    const long long after = Data_Container::Instance() ? Data_Container::Instance()->Coins() : 0;
    engine::Report::Note("daily reward paid", {{"day", day}, {"coins", after - before}});
    // Only a claim that paid something says so: days past the wallet's seven, and entries
    // without an amount, pay nothing.
    if (after <= before) return;
    Show(panelReward, true);
    Say(textRewardMessage, "You got " + std::to_string(after - before) + " " + reward.unit + "!");
}

}  // namespace Pellucan

namespace Pellucan {

// ---- The timed calendar ----

SKY_DEFINE_COMPONENT(TimedRewards) {
    r.Field("maxTime", &TimedRewards::maxTime);
    r.Field("isRewardRandom", &TimedRewards::isRewardRandom);
    r.Field("rewards", &TimedRewards::rewards);
    r.Field("onCanClaim", &TimedRewards::onCanClaim);
    r.Field("onClaimPrize", &TimedRewards::onClaimPrize);
    r.Method("Reset", &TimedRewards::Reset);
}

// The timer is loaded before listeners hear of it. The claim check comes last, so that a reward
// already due replaces the countdown text the panel has just written.
void TimedRewards::Ready() {
    LoadTimerData();
    onInitialize.Invoke(false, "");
    CheckCanClaim();
}

void TimedRewards::LoadTimerData() {
    const std::string saved = engine::PrefStore::Global().GetString(Key("TimedRewardsTime"));
    // Stands when no usable start was saved: a full countdown begins, and CheckCanClaim saves its
    // start.
    timer = maxTime;
    if (saved.empty()) return;
    std::optional<double> start = ParseDateTime(saved);
    if (!start) {
        // A start the calendar cannot read begins a new countdown rather than locking it.
        engine::Log::Warning("[" + std::to_string(instanceId) + "] the saved timed reward start is not a time: " + saved.substr(0, 64));
        return;
    }
    lastRewardTime = *start;
    // A start in the future (a clock set back) never makes the wait longer than one countdown.
    timer = std::min<double>((lastRewardTime - now) + maxTime, maxTime);
}

void TimedRewards::CheckCanClaim() {
    if (timer <= 0) {
        // Reported on the change to ready only, while onCanClaim fires on every call with the
        // timer run out, so its listeners must accept repeats.
        if (!canClaim) engine::Report::Note("timed reward ready", {{"time", FormatRoundTrip(now)}});
        canClaim = true;
        onCanClaim.Invoke();
        return;
    }
    // The countdown's start; written again only when it moved by a second or more.
    const double start = now + (timer - maxTime);
    if (std::fabs(start - lastRewardTime) >= 1.0 || engine::PrefStore::Global().GetString(Key("TimedRewardsTime")).empty()) {
        lastRewardTime = start;
        engine::PrefStore::Global().SetString(Key("TimedRewardsTime"), FormatRoundTrip(start));
    }
}

// Pays nothing itself and passes the index on unchecked; the panel's Claim checks the range and
// pays before calling this. A claim before the time is logged and changes nothing.
void TimedRewards::ClaimReward(int index) {
    if (!canClaim) {
        engine::Log::Error("Error! The player is trying to claim the timed reward before its time.");
        return;
    }
    // The new countdown starts now and is saved at once: a game closed right after the claim
    // must not find the old start and offer the reward again.
    lastRewardTime = now;
    timer = maxTime;
    canClaim = false;
    engine::PrefStore::Global().SetString(Key("TimedRewardsTime"), FormatRoundTrip(now));
    engine::PrefStore::Global().Flush();
    onClaimPrize.Invoke(index);
}

// Counts from 0, unlike the daily calendar's GetReward, and gives an empty Reward outside the
// list.
Reward TimedRewards::GetReward(int index) const {
    if (index < 0 || index >= static_cast<int>(rewards.size())) return {};
    return rewards[index];
}

// Makes the reward claimable at once instead of beginning a new wait; the countdown starts with
// the next claim.
void TimedRewards::Reset() {
    engine::PrefStore::Global().DeleteKey(Key("TimedRewardsTime"));
    engine::PrefStore::Global().Flush();
    canClaim = true;
    timer = 0;
    onCanClaim.Invoke();
}

void TimedRewards::TickTime() {
    // The base moves `now` first, so that it and the timer have advanced equally when
    // CheckCanClaim derives the start from them. Once the reward is ready the timer stands still.
    DailyRewardsCore::TickTime();
    if (!isInitialized || canClaim) return;
    timer -= engine::Time::unscaledDeltaTime();
    CheckCanClaim();
}

void TimedRewards::OnApplicationPause(bool paused) {
    DailyRewardsCore::OnApplicationPause(paused);
    if (!isInitialized) return;
    // Rebuilds the timer from the saved start against the refreshed time. A reward that is already
    // ready is not reloaded, so it cannot be lost by leaving the game.
    if (!canClaim) LoadTimerData();
    CheckCanClaim();
}

// ---- One reward button of the choice ----

SKY_DEFINE_COMPONENT(TimedRewardUI) {
    r.Field("textReward", &TimedRewardUI::textReward);
    r.Field("textUnit", &TimedRewardUI::textUnit);
    r.Field("button", &TimedRewardUI::button);
}

void TimedRewardUI::Initialize() {
    Say(textReward, std::to_string(reward.reward));
    Say(textUnit, reward.unit);
}

// ---- The timed panel ----

SKY_DEFINE_COMPONENT(TimedRewardsInterface) {
    using I = TimedRewardsInterface;
    r.Field("canvas", &I::canvas);
    r.Field("buttonClaim", &I::buttonClaim);
    r.Field("textInfo", &I::textInfo);
    r.Field("panelChoice", &I::panelChoice);
    r.Field("rewardsGrid", &I::rewardsGrid);
    r.Field("prefabRewardButton", &I::prefabRewardButton);
    r.Field("panelReward", &I::panelReward);
    r.Field("textRewardMessage", &I::textRewardMessage);
    r.Field("showWhenReady", &I::showWhenReady);
    r.Method("OnClaimClick", &I::OnClaimClick);
    r.Method("Claim", &I::Claim);
    r.Method("OnCloseClick", &I::OnCloseClick);
    r.Method("OnCloseRewardClick", &I::OnCloseRewardClick);
    r.Method("OpenPanel", &I::OpenPanel);
}

namespace {
// Does nothing when the object is unset or carries no Button.
void Interactable(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get())
        if (auto* b = g->GetComponent<engine::Button>()) b->interactable = on;
}
}  // namespace

void TimedRewardsInterface::Awake() {
    Show(canvas, false);
    rewards_ = GetComponent<TimedRewards>();
}

void TimedRewardsInterface::OnEnable() {
    if (TimedRewards* r = rewards_.get()) {
        r->onCanClaim.AddListener([this] { OnCanClaim(); }, this);
        r->onInitialize.AddListener([this](bool error, std::string message) { OnInitialize(error, message); }, this);
    }
}

void TimedRewardsInterface::OnDisable() {
    if (TimedRewards* r = rewards_.get()) {
        r->onCanClaim.RemoveListeners(this);
        r->onInitialize.RemoveListeners(this);
    }
}

void TimedRewardsInterface::Start() {
    TimedRewards* r = rewards_.get();
    Interactable(buttonClaim, r && r->canClaim);
    Show(panelChoice, false);
    // Choice buttons are needed only with two or more rewards; a single one is claimed directly.
    if (!r || r->rewards.size() < 2 || !prefabRewardButton.IsSet()) return;
    for (size_t i = 0; i < r->rewards.size(); ++i) {
        engine::GameObject* o = engine::Assets::Instantiate(prefabRewardButton.name, rewardsGrid.get());
        TimedRewardUI* ui = o ? o->GetComponent<TimedRewardUI>() : nullptr;
        if (!ui) continue;
        ui->index = static_cast<int>(i);
        ui->reward = r->rewards[i];
        ui->Initialize();
        if (auto* rt = o->GetComponent<engine::RectTransform>()) {
            const float width = rt->sizeDelta.x + 20.f;
            // Centres the row on the grid: three buttons 100 wide with a gap of 20 land at -120, 0
            // and 120.
            rt->anchoredPosition.x = (static_cast<float>(i) - (static_cast<float>(r->rewards.size()) - 1.f) / 2.f) * width;
        }
        // A prefab that names no separate button object is clicked on its root.
        engine::GameObject* b = ui->button.get() ? ui->button.get() : o;
        if (auto* button = b->GetComponent<engine::Button>()) {
            // Captured by value, so each button keeps its own reward's position.
            const int index = ui->index;
            button->onClick.AddListener([this, index] { Claim(index); }, this);
        }
        rewardButtons.push_back(ui);
    }
}

void TimedRewardsInterface::OnInitialize(bool error, const std::string& message) {
    if (error) {
        engine::Report::Note("timed rewards off", {{"error", message}});
        return;
    }
    // Opens whether or not a reward is due, so the countdown can be seen.
    if (showWhenReady) Show(canvas, true);
    ticking_ = true;
    readFrame_ = engine::Time::frameCount();
    ShowTime();
}

void TimedRewardsInterface::Update() {
    if (!ticking_) return;
    // Skips the frame in which the time was read, as the daily panel does.
    if (TimedRewards* r = rewards_.get(); r && engine::Time::frameCount() != readFrame_) r->TickTime();
    ShowTime();
}

void TimedRewardsInterface::ShowTime() {
    TimedRewards* r = rewards_.get();
    // Writes nothing once the reward can be claimed, which keeps the ready message on screen.
    if (r && !r->canClaim) Say(textInfo, GetFormattedTime(r->timer));
}

void TimedRewardsInterface::OnCanClaim() {
    Interactable(buttonClaim, true);
    Say(textInfo, "Reward Ready!");
    Show(buttonClaim, true);
}

// One reward is claimed at once, a random one is drawn if so configured, and otherwise the choice
// opens and its buttons call Claim.
void TimedRewardsInterface::OnClaimClick() {
    TimedRewards* r = rewards_.get();
    if (!r || !r->canClaim || r->rewards.empty()) return;
    Interactable(buttonClaim, false);
    if (r->rewards.size() == 1) {
        Claim(0);
    } else if (r->isRewardRandom) {
        Claim(engine::Random::Range(0, static_cast<int>(r->rewards.size())));
    } else {
        Show(panelChoice, true);
    }
}

void TimedRewardsInterface::Claim(int index) {
    TimedRewards* r = rewards_.get();
    // Checked again because the choice buttons come here directly: after a claim canClaim is
    // false, so a second click pays nothing.
    if (!r || !r->canClaim || index < 0 || index >= static_cast<int>(r->rewards.size())) return;
    const Reward reward = r->GetReward(index);
    const long long before = Data_Container::Instance() ? Data_Container::Instance()->Coins() : 0;
    Data_Container::TimeRewardCallBack(index, reward.reward);
    const long long after = Data_Container::Instance() ? Data_Container::Instance()->Coins() : 0;
    // Restarts the countdown, so the report below gives the full new wait as `next`.
    r->ClaimReward(index);
    Show(panelChoice, false);
    engine::Report::Note("timed reward claimed", {{"index", index}, {"coins", after - before}, {"next", r->timer}});
    ShowTime();
    // As with the daily calendar: only a claim that paid something says so.
    if (after <= before) return;
    Show(panelReward, true);
    Say(textRewardMessage, "You got " + std::to_string(after - before) + " " + reward.unit + "!");
}

void TimedRewardsInterface::OnCloseClick() {
    Show(canvas, false);
    // Hidden as well, so that the next opening does not begin in the middle of a choice.
    Show(panelChoice, false);
}

void TimedRewardsInterface::OnCloseRewardClick() { Show(panelReward, false); }

void TimedRewardsInterface::OpenPanel() {
    TimedRewards* r = rewards_.get();
    if (!r || !r->isInitialized) {
        Say(textInfo, r && r->isErrorConnect ? "Rewards are off: the time service did not answer." : "Getting the time...");
    } else if (r->canClaim) {
        // Also enables the claim button again, which OnClaimClick had disabled if the player
        // opened the choice and closed the panel without picking.
        OnCanClaim();
    } else {
        Interactable(buttonClaim, false);
        ShowTime();
    }
    Show(canvas, true);
    engine::Report::Note("timed rewards shown", {{"canClaim", r && r->canClaim}, {"left", r ? r->timer : 0.0}});
}

}  // namespace Pellucan
