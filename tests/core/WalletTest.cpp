/*
 * Checks the coin balance that Data_Container keeps in the store, and the grants that change it.
 * Rewarded ads are paid through a shared static id: a test sets it, RewardedAdWatched pays by it
 * and leaves it at zero. The fixture counts onCoinsUpdate raises, so a test can tell a write from
 * a call that did nothing.
 */
#include "CoreTestSupport.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"

#include <limits>

using engine::GameObject;

class WalletTest : public CoreTest {
protected:
    Data_Container* wallet = nullptr;
    int updates = 0;
    void SetUp() override {
        CoreTest::SetUp();
        wallet = GameObject::Create("wallet")->AddComponent<Data_Container>();
        wallet->onCoinsUpdate.AddListener([this] { ++updates; });
        // The id is static and outlives the wallet object, so a value left by one test would reach
        // the next.
        Data_Container::currentRewardedAdId = 0;
    }
};

TEST_F(WalletTest, FreshStoreAndEveryWriteRaises) {
    EXPECT_EQ(wallet->Coins(), 25000);
    EXPECT_EQ(Data_Container::Cash(), 0);
    // Writing the value already held still raises the event, so listeners can't take a raise as
    // proof of a change.
    wallet->SetCoins(25000);
    EXPECT_EQ(updates, 1);
    wallet->SetCoins(-3);  // no lower bound: callers check before they spend
    EXPECT_EQ(wallet->Coins(), -3);
    EXPECT_EQ(updates, 2);
    RestartStore();
    // The balance is read back after the store restarts, which shows that the negative value was
    // saved too.
    EXPECT_EQ(wallet->Coins(), -3);
}

TEST_F(WalletTest, RewardedAdGrantsByIdAndPaysOnlyOnce) {
    struct Case {
        int id;
        int gain;
        int events;
    } cases[] = {
        {1, 5000, 1}, {999, 1000, 1}, {9999, 1000, 1}, {101, 0, 0}, {301, 0, 0},
        {201, 0, 0},  // no ammunition store in the scene: nothing
        {0, 0, 0},    {-5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        int before = wallet->Coins();
        // Events are counted for the first call alone; the check comes before the repeat.
        updates = 0;
        Data_Container::currentRewardedAdId = c.id;
        wallet->RewardedAdWatched();
        EXPECT_EQ(wallet->Coins() - before, c.gain);
        EXPECT_EQ(updates, c.events);
        // The same callback again (a network that reports twice) pays nothing more.
        wallet->RewardedAdWatched();
        EXPECT_EQ(wallet->Coins() - before, c.gain);
        EXPECT_EQ(Data_Container::currentRewardedAdId, 0);
    }
}

TEST_F(WalletTest, DailyRewardPaysDaysZeroToSixOnly) {
    struct Case {
        int day;
        int gain;
    } cases[] = {{-1, 0}, {0, 300}, {3, 300}, {6, 300}, {7, 0}, {100, 0}};
    for (const auto& c : cases) {
        int before = wallet->Coins();
        Data_Container::DailyRewardCallBack(c.day, 300);
        EXPECT_EQ(wallet->Coins() - before, c.gain) << c.day;
    }
    // These callbacks leave the coins as they were, whatever their arguments.
    int before = wallet->Coins();
    Data_Container::TimeRewardCallBack(2);
    Data_Container::OnAchievementCallBack(4);
    Data_Container::AchievementAddProgress(4, 10);
    EXPECT_EQ(wallet->Coins(), before);
}

TEST_F(WalletTest, GrantsNeverWrapTheBalance) {
    wallet->SetCoins(std::numeric_limits<int>::max() - 10);
    Data_Container::currentRewardedAdId = 1;
    // The grant of 5000 exceeds the 10 coins of room left, so the balance stops at the int
    // maximum.
    wallet->RewardedAdWatched();
    EXPECT_EQ(wallet->Coins(), std::numeric_limits<int>::max());
    Data_Container::DailyRewardCallBack(2, 100);
    EXPECT_EQ(wallet->Coins(), std::numeric_limits<int>::max());
}
