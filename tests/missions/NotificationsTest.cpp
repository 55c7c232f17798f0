// Local notifications on a real preference file: every start cancels what the runs before left
// pending and schedules the three come-back reminders; what falls due while the game runs is
// shown (a log line here: the tests have no session bus).
#include "core/CoreTestSupport.hpp"

#include "engine/Desktop.hpp"
#include "engine/GameObject.hpp"
#include "missions/NotificationManager.hpp"

#include <cstdlib>

namespace {

using engine::GameObject;

class NotificationsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus) savedBus_ = bus;
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        if (!savedBus_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_.c_str(), 1);
        CoreTest::TearDown();
    }
    // A start of the game: the retention caller's object waits, inactive, for the manager.
    void Launch() {
        engine::Runtime::Get().Reset();
        GameObject* caller = GameObject::Create("DailyRetentionCaller");
        caller->SetActive(false);
        caller->AddComponent<DailyRetentionCaller>();
        GameObject* holder = GameObject::Create("NotificationManager");
        holder->AddComponent<NotificationManager>()->retentionCaller = caller;
        Frames(2);
    }
    std::string savedBus_;
};

TEST_F(NotificationsTest, EveryStartReplacesTheRemindersOfTheRunBefore) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const double before = NotificationManager::UtcNow();
        Launch();
        ASSERT_NE(NotificationManager::Instance(), nullptr);
        EXPECT_TRUE(NotificationManager::Instance()->IsInitialized());
        const engine::Json pending = NotificationManager::Pending();
        ASSERT_EQ(pending.size(), 3u);  // the earlier run's three are gone
        struct Want {
            int id;
            double delay;
            const char* body;
        };
        const Want want[] = {{3, 43200, "You've been away for 12 hours"}, {4, 82800, "You've been away for 1 day"},
                             {5, 600000, "You've been away for 7 day"}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(pending[i]["id"], want[i].id);
            EXPECT_EQ(pending[i]["title"], "We miss you!");
            EXPECT_EQ(pending[i]["body"], want[i].body);
            EXPECT_EQ(pending[i]["group"], "reminder_channel1");
            EXPECT_NEAR(pending[i]["at"].get<double>() - before, want[i].delay, 5.0);
        }
    }
    const engine::Json channels = engine::Json::parse(engine::PrefStore::Global().GetString(NotificationManager::kChannelsKey));
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0]["id"], "game_channel0");
    EXPECT_EQ(channels[1]["id"], "news_channel2");
    EXPECT_EQ(channels[2]["id"], "reminder_channel1");
}

TEST_F(NotificationsTest, ADueNotificationIsShownOnceAndAnEmptyChannelGroupsUnderGameAlerts) {
    Launch();
    NotificationManager* manager = NotificationManager::Instance();
    manager->SendNotification("Now", "due", NotificationManager::UtcNow() - 1, 9, std::nullopt, false, "", "icon_0", "icon_1");
    manager->SendNotification("Now", "again", NotificationManager::UtcNow() - 1, 9, 2, false, "", "icon_0", "icon_1");  // same id
    engine::Json pending = NotificationManager::Pending();
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending[3]["group"], "game_channel0");
    EXPECT_EQ(pending[3]["body"], "again");
    EXPECT_EQ(pending[3]["badge"], 2);
    Frames(70);  // the due list is looked at every real second
    pending = NotificationManager::Pending();
    EXPECT_EQ(pending.size(), 3u);
    for (const auto& e : pending) EXPECT_NE(e["id"], 9);
}

TEST(DesktopTest, NotificationTextsAreQuotedForTheBus) {
    EXPECT_EQ(engine::Desktop::GVariantString("You've been away"), "\"You've been away\"");
    EXPECT_EQ(engine::Desktop::GVariantString("a \"b\" \\ c\n"), "\"a \\\"b\\\" \\\\ c \"");
}

}  // namespace
