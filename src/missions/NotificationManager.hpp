#pragma once
// Local notifications: three channels, come-back reminders scheduled at every start, and one
// scheduling operation. The pending list lives in the saved store; each start cancels what the
// runs before left pending. What falls due while the game runs shows through the desktop's
// notification service (a log line without one); the desktop build has no background service,
// so reminders due while the game is closed are not shown and the next start replaces them.
#include "core/base/Singleton.hpp"
#include "engine/Json.hpp"

#include <optional>

namespace engine {
class GameObject;
}
#include <string>

class NotificationManager : public Singleton<NotificationManager> {
    SKY_COMPONENT(NotificationManager, Singleton<NotificationManager>)
public:
    static inline std::string smallIconName = "icon_0";
    static inline std::string largeIconName = "icon_1";
    std::string retentionIconName = "icon_0";
    std::string retentionLargeIconName = "icon_1";
    double shortDelay = 10;
    double longDelay = 60;
    // The retention caller's object, inactive until the service is up.
    engine::Ref<engine::GameObject> retentionCaller;

    // The saved keys of the channel list and of the pending notifications.
    static constexpr const char* kChannelsKey = "NotificationChannels";
    static constexpr const char* kPendingKey = "PendingNotifications";

    void Start() override;
    void Update() override;

    bool IsInitialized() const { return initialized_; }
    // Schedules (replacing a pending one of the same id); the group is the channel, or
    // "game_channel0" when none is given. `at` is UTC seconds since the epoch.
    void SendNotification(const std::string& title, const std::string& body, double at, int uniqueId,
                          std::optional<int> badgeNumber, bool reschedule, const std::string& channelId,
                          const std::string& smallIcon, const std::string& largeIcon);
    void RetentionReminderTest(int seconds, const std::string& title, const std::string& body, int uniqueId);
    void ShortNote(int uniqueId);
    void LongNote(int uniqueId);
    void CancelAllNotifications();
    // The pending list as saved.
    static engine::Json Pending();
    static double UtcNow();

private:
    bool initialized_ = false;
    float checkIn_ = 0;
    static void SavePending(const engine::Json& list);
};

// Schedules the come-back reminders once per run.
class DailyRetentionCaller : public Singleton<DailyRetentionCaller> {
    SKY_COMPONENT(DailyRetentionCaller, Singleton<DailyRetentionCaller>)
public:
    void Start() override;
};
