#include "missions/AddCoinsOnObjectDisable.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

SKY_DEFINE_COMPONENT(AddCoinsOnObjectDisable) { r.Field("coinsToAdd", &AddCoinsOnObjectDisable::coinsToAdd); }

void AddCoinsOnObjectDisable::OnDisable() {
    Data_Container* wallet = Data_Container::Instance();
    if (!wallet || !std::isfinite(coinsToAdd)) return;
    // Wide, so a huge amount saturates instead of wrapping.
    const double sum = static_cast<double>(wallet->Coins()) + std::trunc(static_cast<double>(coinsToAdd));
    const int coins = static_cast<int>(std::clamp(sum, static_cast<double>(std::numeric_limits<int>::min()),
                                                  static_cast<double>(std::numeric_limits<int>::max())));
    const long long paid = static_cast<long long>(std::trunc(static_cast<double>(coinsToAdd)));
    wallet->SetCoins(coins);
    // Paid once: the same text later carries "CHECK POINT!" and "RESPAWNING!", whose hiding
    // must not pay the reward again.
    coinsToAdd = 0.f;
    if (paid != 0) engine::Report::Note("coins added", {{"from", gameObject()->name}, {"coins", coins}, {"paid", paid}});
}
