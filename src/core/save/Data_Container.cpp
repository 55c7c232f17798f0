#include "core/save/Data_Container.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Runtime.hpp"

#include <limits>
#include <string>

SKY_DEFINE_COMPONENT(Data_Container) {
    Singleton<Data_Container>::ReflectSingleton(r);
    r.Field("onCoinsUpdate", &Data_Container::onCoinsUpdate);
    r.Method("RewardedAdWatched", &Data_Container::RewardedAdWatched);
}

namespace {
// Rewarded-ad ids the wallet settles.
constexpr int kCoinsRewardId = 1;
constexpr int kAmmoStoreRewardId = 201;
constexpr int kAdButtonRewardId = 999;
constexpr int kAdButtonDefaultRewardId = 9999;

// The ammunition store belongs to the weapons; it is reached by type and method name so
// the wallet does not depend on it being built.
// Grants never wrap the balance around.
int AddCapped(int coins, int amount) {
    long long sum = static_cast<long long>(coins) + amount;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

void PayAmmoStoreReward() {
    engine::TypeInfo* type = engine::TypeRegistry::Find("AmmoStoreController");
    if (!type) return;
    for (engine::Component* c : type->instances) {
        if (!c || c->IsDestroying() || !c->gameObject()->activeInHierarchy()) continue;
        c->CallMethod("RewardedAdCallBack");
        return;
    }
}
}  // namespace

int Data_Container::SavedCoins() { return engine::PrefStore::Global().GetInt("Coins", kStartingCoins); }

int Data_Container::Coins() const { return SavedCoins(); }

void Data_Container::SetCoins(int value) {
    engine::PrefStore::Global().SetInt("Coins", value);
    onCoinsUpdate.Invoke();
}

int Data_Container::Cash() { return engine::PrefStore::Global().GetInt("Cash", 0); }
void Data_Container::SetCash(int value) { engine::PrefStore::Global().SetInt("Cash", value); }

void Data_Container::RewardedAdWatched() {
    int id = currentRewardedAdId;
    // Cleared before paying: a callback that arrives again, even from inside the grant, pays nothing.
    currentRewardedAdId = 0;
    switch (id) {
        case kCoinsRewardId:
            SetCoins(AddCapped(Coins(), 5000));
            break;
        case kAmmoStoreRewardId:
            PayAmmoStoreReward();
            break;
        case kAdButtonRewardId:
        case kAdButtonDefaultRewardId:
            SetCoins(AddCapped(Coins(), 1000));
            break;
        default:
            break;
    }
}

void Data_Container::DailyRewardCallBack(int day, int reward) {
    AmbrelDebugExtensions::LogError("Dialy reward call back day : " + std::to_string(day));
    if (day < 0 || day > 6) return;
    if (Data_Container* wallet = Instance()) wallet->SetCoins(AddCapped(wallet->Coins(), reward));
}

void Data_Container::TimeRewardCallBack(int index, int coins) {
    AmbrelDebugExtensions::LogError("Claimed Time Reward With Index : " + std::to_string(index));
    // The timed reward's panel says what the player got, so the coins are paid.
    if (coins <= 0) return;
    if (Data_Container* wallet = Instance()) wallet->SetCoins(AddCapped(wallet->Coins(), coins));
}

void Data_Container::OnAchievementCallBack(int) {}

void Data_Container::AchievementAddProgress(int, int) {}
