#pragma once
// The coin wallet (saved key "Coins", 25000 on a fresh store) and the grants that reach
// the game from outside the play: watched rewarded ads, daily rewards, timed rewards and
// achievements.
#include "core/base/Singleton.hpp"
#include "engine/Event.hpp"

class Data_Container : public Singleton<Data_Container> {
    SKY_COMPONENT(Data_Container, Singleton<Data_Container>)
public:
    static constexpr int kStartingCoins = 25000;

    // Raised after every write of Coins, also when the value is unchanged.
    engine::Event<> onCoinsUpdate;
    // What the next completed rewarded ad pays; callers store it before the request.
    static inline int currentRewardedAdId = 0;

    int Coins() const;
    void SetCoins(int value);
    // The saved coin balance without an instance (reports, screens before the scene is up).
    static int SavedCoins();
    // "Cash": a second counter that no operation of the game uses.
    static int Cash();
    static void SetCash(int value);

    // Pays the grant of currentRewardedAdId, then clears the id so a repeated callback
    // cannot pay twice.
    void RewardedAdWatched();
    static void DailyRewardCallBack(int day, int reward);
    // Logs the claim and pays `coins` (nothing for 0 or less).
    static void TimeRewardCallBack(int index, int coins = 0);
    static void OnAchievementCallBack(int achievementId);
    static void AchievementAddProgress(int achievementId, int progressCount);
};
