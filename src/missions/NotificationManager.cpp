/*
 * Keeps a list of timed notifications as JSON in the preference store and shows each one when its
 * time comes while the game runs. Start empties the list and then wakes the retention caller,
 * which queues its reminders through SendNotification. Update looks through the list about once a
 * second, shows what is due and saves the rest. The stored list is the only copy, so every change
 * reads it, alters it and writes it back.
 */
#include "missions/NotificationManager.hpp"

#include "engine/Desktop.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"

#include <chrono>
#include <cmath>

SKY_DEFINE_COMPONENT(NotificationManager) {
    using N = NotificationManager;
    Singleton<NotificationManager>::ReflectSingleton(r);
    r.Field("retentionIconName", &N::retentionIconName);
    r.Field("retentionLargeIconName", &N::retentionLargeIconName);
    r.Field("shortDelay", &N::shortDelay);
    r.Field("longDelay", &N::longDelay);
    r.Field("retentionCaller", &N::retentionCaller);
    r.Method("ShortNote", &N::ShortNote);
    r.Method("LongNote", &N::LongNote);
}

SKY_DEFINE_COMPONENT(DailyRetentionCaller) { Singleton<DailyRetentionCaller>::ReflectSingleton(r); }


namespace {
struct Channel {
    const char* id;
    const char* name;
    const char* description;
};
constexpr Channel kChannels[] = {
    {"game_channel0", "Game Alerts", "Game notifications"},
    {"news_channel2", "News", "News and Events"},
    {"reminder_channel1", "Reminders", "Reminder notifications"},
};
}  // namespace

// Wall-clock seconds since the system clock's epoch, with fractions. Due times are stored as such
// absolute values, so they keep their meaning from one run to the next.
double NotificationManager::UtcNow() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

engine::Json NotificationManager::Pending() {
    // Parsing is told not to throw: damaged text gives a value that is no array, and the caller
    // gets an empty list instead.
    engine::Json list = engine::Json::parse(engine::PrefStore::Global().GetString(kPendingKey, "[]"), nullptr, false);
    return list.is_array() ? list : engine::Json::array();
}

void NotificationManager::SavePending(const engine::Json& list) {
    engine::PrefStore::Global().SetString(kPendingKey, list.dump());
}

void NotificationManager::Start() {
    engine::Json channels = engine::Json::array();
    for (const Channel& c : kChannels)
        channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", "high"}, {"badge", true},
                            {"lights", false}, {"vibration", {0, 400, 200, 400}}, {"lockScreen", "public"}});
    engine::PrefStore::Global().SetString(kChannelsKey, channels.dump());
    // Must be set before the caller wakes, because DailyRetentionCaller gives up if the manager
    // isn't initialised.
    initialized_ = true;
    // What earlier runs left pending goes: the reminders come only if the player stays away.
    CancelAllNotifications();
    // Comes after the cancelling, which would otherwise wipe the reminders this object queues.
    if (engine::GameObject* caller = retentionCaller.get()) caller->SetActive(true);
}

void NotificationManager::CancelAllNotifications() {
    // Counted before the list is overwritten, for the report.
    const size_t cancelled = Pending().size();
    SavePending(engine::Json::array());
    engine::Report::Note("notifications cancelled", {{"count", cancelled}});
}

// `at` is an absolute time on UtcNow's clock, not a delay. Requests made before Start has run are
// dropped. An empty channel falls back to "game_channel0", and the badge is stored only when one
// is given.
void NotificationManager::SendNotification(const std::string& title, const std::string& body, double at, int uniqueId,
                                           std::optional<int> badgeNumber, bool reschedule, const std::string& channelId,
                                           const std::string& smallIcon, const std::string& largeIcon) {
    if (!initialized_) return;
    engine::Json entry = {{"id", uniqueId},          {"title", title},         {"body", body},
                          {"group", channelId.empty() ? "game_channel0" : channelId},
                          {"at", at},                {"smallIcon", smallIcon}, {"largeIcon", largeIcon},
                          {"reschedule", reschedule}};
    if (badgeNumber) entry["badge"] = *badgeNumber;
    engine::Json list = Pending();
    // One entry per id: a repeated id replaces the waiting entry and moves to the end of the list.
    // Stopping at the first match is enough because this is the only place that adds entries.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].value("id", -1) == uniqueId) {
            list.erase(i);
            break;
        }
    list.push_back(entry);
    SavePending(list);
    engine::Report::Note("notification scheduled", {{"id", uniqueId}, {"channel", entry["group"]}, {"in", std::round(at - UtcNow())}, {"title", title}, {"body", body}});
}

// Turns a delay into a due time: 43200 seconds means twelve hours from now.
void NotificationManager::RetentionReminderTest(int seconds, const std::string& title, const std::string& body, int uniqueId) {
    SendNotification(title, body, UtcNow() + seconds, uniqueId, std::nullopt, false, "reminder_channel1", retentionIconName,
                     retentionLargeIconName);
}

// Shares the id space with LongNote and the reminders, so calling both notes with the same id
// leaves only the later one waiting.
void NotificationManager::ShortNote(int uniqueId) {
    SendNotification("Thanks for playing!", "Hope you had fun!", UtcNow() + shortDelay, uniqueId, std::nullopt, false, "game_channel0",
                     smallIconName, largeIconName);
}

void NotificationManager::LongNote(int uniqueId) {
    SendNotification("Play again soon!", "We miss you!", UtcNow() + longDelay, uniqueId, std::nullopt, false, "game_channel0",
                     smallIconName, largeIconName);
}

void NotificationManager::Update() {
    if (!initialized_) return;
    // Unscaled time keeps the check going when the game's time scale is zero.
    checkIn_ -= engine::Time::unscaledDeltaTime();
    if (checkIn_ > 0) return;
    checkIn_ = 1.f;
    engine::Json list = Pending();
    if (list.empty()) return;
    const double now = UtcNow();
    engine::Json keep = engine::Json::array();
    for (const auto& e : list) {
        // An entry without a time counts as 0 and is therefore due at once; one due exactly now is
        // shown too.
        if (e.value("at", 0.0) > now) {
            keep.push_back(e);
            continue;
        }
        const std::string title = e.value("title", std::string()), body = e.value("body", std::string());
        const bool shown = engine::Desktop::Notify("Skyline", title, body);
        // An entry the desktop didn't show goes to the log and still leaves the list, so it isn't
        // tried again every second.
        if (!shown) engine::Log::Info("notification: " + title + " - " + body);
        engine::Report::Note("notification shown", {{"id", e.value("id", -1)}, {"desktop", shown}});
    }
    // The store is written only if something was shown; entries still waiting cause no write.
    if (keep.size() != list.size()) SavePending(keep);
}

void DailyRetentionCaller::Start() {
    NotificationManager* manager = NotificationManager::HasInstance() ? NotificationManager::Instance() : nullptr;
    // Without a ready manager nothing is queued, and Start makes no second attempt.
    if (!manager || !manager->IsInitialized()) return;
    struct Reminder {
        int seconds;
        int number;
        const char* unit;
        int id;
    };
    // The delays are 12 hours, 23 hours and just under 7 days. The ids differ so that no reminder
    // replaces another, and the units carry their own leading space: 12 and " hours" give "You've
    // been away for 12 hours".
    for (Reminder r : {Reminder{43200, 12, " hours", 3}, Reminder{82800, 1, " day", 4}, Reminder{600000, 7, " day", 5}})
        manager->RetentionReminderTest(r.seconds, "We miss you!", "You've been away for " + std::to_string(r.number) + r.unit, r.id);
}
