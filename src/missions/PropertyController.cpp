/*
 * Keeps a building's ownership and two time stamps in saved preferences, and works out its rent
 * and resale value from them on demand. Nothing accrues in memory: each value comes from the clock
 * minus a stamp, so time between runs counts too. Buying writes the status and both stamps,
 * collecting renews one stamp, and selling clears the status; all three move coins in the wallet,
 * request an ad and send a report note. The trigger callbacks switch the map point as the player
 * comes and goes.
 */
#include "missions/PropertyController.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandlerExtensions.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/PlayerReport.hpp"
#include "services/ShowAdsController.hpp"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

SKY_DEFINE_COMPONENT(PropertyController) {
    using P = PropertyController;
    r.Field("propertyMapPointForBigMap", &P::propertyMapPointForBigMap);
    r.Field("propertyMapPointForSale", &P::propertyMapPointForSale);
    r.Field("propertyMapPoint", &P::propertyMapPoint);
    r.Field("propertyName", &P::propertyName);
    r.Field("propertyDescription", &P::propertyDescription);
    r.Field("propertyIndex", &P::propertyIndex);
    r.Field("priceBaseValue", &P::priceBaseValue);
    r.Field("resaleBaseValue", &P::resaleBaseValue);
    r.Field("rentBasePrice", &P::rentBasePrice);
}

namespace {
constexpr long long kDay = 86400;
// A day-of-month stamp is at most 31 days and a bit; an epoch stamp is far above that.
constexpr long long kOldStampLimit = 32 * kDay;
}  // namespace

std::function<long long()> PropertyController::Clock;

namespace {
// The run's setting for the buildings' clock, when it is a whole number of seconds since the epoch.
std::optional<long long> SetClock() {
    const char* text = std::getenv("SKYLINE_RENT_CLOCK");
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    // strtoll signals overflow through errno and does not clear it on success, so an older error
    // would otherwise look like a bad setting.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0) {
        // Every time read without a Clock comes through here, so a bad setting is logged only
        // once, with its text cut to 32 characters.
        engine::Log::WarningOnce("rent-clock", std::string("SKYLINE_RENT_CLOCK is not a whole number of seconds since 1970: \"") +
                                                   std::string(text).substr(0, 32) + "\"; the buildings use the system clock");
        return std::nullopt;
    }
    return value;
}
}  // namespace

long long PropertyController::CurrentTime() {
    if (Clock) return Clock();
    if (const std::optional<long long> set = SetClock()) return *set;
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Key() itself holds the ownership flag, and the stamps use it as a prefix. Changing a building's
// name or index therefore cuts it off from its saved state, and two buildings with the same key
// would share one.
bool PropertyController::propertyCurrentStatus() const { return PlayerPrefsHandlerExtensions::GetBool(Key()); }
void PropertyController::SetPropertyCurrentStatus(bool owned) { PlayerPrefsHandlerExtensions::SetBool(Key(), owned); }

// Reading can also write: a malformed or negative stamp is replaced by the present time, and an
// old one by its converted value. A stamp that was never saved reads as now and stays unsaved, so
// the time elapsed since it is zero at every call.
long long PropertyController::Stamp(const std::string& suffix) {
    engine::PrefStore& store = engine::PrefStore::Global();
    const std::string key = Key() + suffix;
    const long long now = CurrentTime();
    const std::string text = store.GetString(key);
    if (text.empty()) return now;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < 0) {
        engine::Log::Warning("the saved time " + key + " is not a time; counting from now");
        SetStamp(suffix, now);
        return now;
    }
    // The largest old stamp, day 31 at 23:59:59, is 31 * 86400 + 86399 = 2764799, one below the
    // limit of 2764800.
    if (value >= kOldStampLimit) return value;
    // An old stamp: seconds since the start of day 0 of the month it was written in. It is
    // taken to be of the current month, or of the month before when that would put it ahead.
    std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    const long long sinceMonthStart = local.tm_mday * kDay + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // On the 10th at midnight sinceMonthStart is 10 days. An old stamp of 5 days becomes now minus
    // 5 days, the 5th; one of 25 days would land 15 days ahead and so goes to the month before.
    long long converted = now - sinceMonthStart + value;
    if (converted > now) {
        std::tm prev = local;
        prev.tm_mday = 0;  // the last day of the month before
        prev.tm_hour = prev.tm_min = prev.tm_sec = 0;
        // mktime turns day 0 into the real last day of the previous month and writes it back to
        // prev, so tm_mday read on the next line is that month's length, such as 30.
        const long long lastDayPrev = static_cast<long long>(std::mktime(&prev));
        const long long startPrev = lastDayPrev - prev.tm_mday * kDay;  // its day 0
        // The previous month may be shorter than the stamp's day, so the result is held at now and
        // cannot lie in the future.
        converted = std::min(now, startPrev + value);
    }
    SetStamp(suffix, converted);
    engine::Log::Info("converted the old saved time " + key);
    return converted;
}

void PropertyController::SetStamp(const std::string& suffix, long long value) {
    engine::PrefStore::Global().SetString(Key() + suffix, std::to_string(value));
}

long long PropertyController::PropertyPurchaseTime() { return Stamp("PropertyPurchaseTime"); }
long long PropertyController::LastTimeRentCollected() { return Stamp("LastTimeRentCollected"); }

float PropertyController::propertyValueMultiplyerWithTime() {
    // The stamp can be later than the clock when the clock was set back; the floor of 0 keeps the
    // multiplier from falling below 1. Half a day owned, 43200 seconds, gives 1.5.
    const long long owned = std::max(0LL, CurrentTime() - PropertyPurchaseTime());
    return static_cast<float>(static_cast<double>(owned) / kDay + 1.0);
}

namespace {
// Converting a double outside int's range is undefined in C++, so the value is clamped first and
// the fraction is then cut off. A non-finite value becomes INT_MIN, which collecting and selling
// raise to 0.
int ToInt(double v) {
    if (!std::isfinite(v)) return INT_MIN;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
}  // namespace

// Two periods are at work: the multiplier runs from the purchase, the hours from the last
// collection. With a base of 900 and 12 hours since both, it is 1.5 * (900 / 3600 * 43200) =
// 16200. Collecting restarts the hours but keeps the multiplier.
int PropertyController::currentRentValue() {
    const long long since = std::max(0LL, CurrentTime() - LastTimeRentCollected());
    return ToInt(propertyValueMultiplyerWithTime() * (rentBasePrice / 3600.0 * static_cast<double>(since)));
}

int PropertyController::currentResaleValue() { return ToInt(propertyValueMultiplyerWithTime() * static_cast<double>(resaleBaseValue)); }

float PropertyController::ratingFillerValue() {
    // A free building counts as fully rated, which also avoids dividing by zero. Otherwise a base
    // rent of 100 and a price of 72000 at multiplier 1 give 100 * 12 * 30 / 72000 = 0.5.
    if (priceBaseValue <= 0) return 1.f;
    const double rating = propertyValueMultiplyerWithTime() * rentBasePrice * 12.0 * 30.0 / priceBaseValue;
    return static_cast<float>(std::clamp(rating, 0.0, 1.0));
}

void PropertyController::RequestInterstitial() {
    if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowInterstitialAd(!ads->isAdmobLimited, false);
}

bool PropertyController::PurchaseProperty() {
    Data_Container* wallet = Data_Container::Instance();
    // Checked before anything is changed, so a refusal costs no coins and shows no ad.
    if (!wallet || wallet->Coins() < priceBaseValue) return false;
    if (propertyCurrentStatus()) {
        engine::Log::Error("Already Purchased");
        return false;
    }
    RequestInterstitial();
    wallet->SetCoins(wallet->Coins() - priceBaseValue);
    SetPropertyCurrentStatus(true);
    // One reading serves both stamps, so rent and multiplier start from the same second.
    const long long now = CurrentTime();
    SetStamp("PropertyPurchaseTime", now);
    SetStamp("LastTimeRentCollected", now);
    CheckPurchasedConditionalMapPoint();
    engine::Json d = Detail();
    d["price"] = priceBaseValue;
    engine::Report::Note("building bought", d);
    return true;
}

int PropertyController::CollectRent() {
    Data_Container* wallet = Data_Container::Instance();
    if (!wallet || !propertyCurrentStatus()) return 0;
    // The rent has to be worked out before the stamp is renewed below, which brings it back to
    // about zero.
    const int rent = std::max(0, currentRentValue());
    // The sum is made in long long because two ints can overflow: 2147483000 + 1000 is held at
    // INT_MAX, 2147483647. The return value is still the full rent.
    wallet->SetCoins(static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(wallet->Coins()) + rent)));
    SetStamp("LastTimeRentCollected", CurrentTime());
    RequestInterstitial();
    engine::Json d = Detail();
    // Detail's own "rent" is read after the stamp was renewed, so the amount paid out is noted
    // separately.
    d["collected"] = rent;
    engine::Report::Note("rent collected", d);
    return rent;
}

bool PropertyController::SellProperty() {
    Data_Container* wallet = Data_Container::Instance();
    if (!wallet || !propertyCurrentStatus()) return false;
    RequestInterstitial();
    const int value = std::max(0, currentResaleValue());
    wallet->SetCoins(static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(wallet->Coins()) + value)));
    // The stamps stay as they are; a later purchase overwrites both. The status has to change
    // before the map markers are refreshed, since they are set from it.
    SetPropertyCurrentStatus(false);
    CheckPurchasedConditionalMapPoint();
    engine::Json d = Detail();
    d["value"] = value;
    engine::Report::Note("building sold", d);
    return true;
}

void PropertyController::CheckPurchasedConditionalMapPoint() {
    const bool owned = propertyCurrentStatus();
    if (engine::GameObject* marker = propertyMapPointForBigMap.get()) marker->SetActive(owned);
    if (engine::GameObject* sign = propertyMapPointForSale.get()) sign->SetActive(!owned);
}

engine::Json PropertyController::Detail() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    engine::Json d = PlayerReport::Detail(player ? player->gameObject() : nullptr);
    d.erase("name");  // the player's; the building is named below
    d["building"] = Key();
    d["owned"] = propertyCurrentStatus();
    d["multiplier"] = propertyValueMultiplyerWithTime();
    d["rent"] = currentRentValue();
    d["resale"] = currentResaleValue();
    if (Data_Container* wallet = Data_Container::Instance()) d["coins"] = wallet->Coins();
    return d;
}

void PropertyController::OnEnable() { CheckPurchasedConditionalMapPoint(); }

namespace {
bool IsPlayer(engine::Collider* other) {
    engine::Rigidbody* body = other ? other->attachedRigidbody() : nullptr;
    // The tag is read from the rigidbody's object, so a collider on a child part of the player
    // counts as well, while one without a rigidbody is ignored.
    return body && body->gameObject()->CompareTag("Player");
}
}  // namespace

void PropertyController::OnTriggerEnter(engine::Collider* other) {
    if (!IsPlayer(other)) return;
    if (engine::GameObject* point = propertyMapPoint.get()) point->SetActive(true);
}

void PropertyController::OnTriggerExit(engine::Collider* other) {
    if (!IsPlayer(other)) return;
    if (engine::GameObject* point = propertyMapPoint.get()) point->SetActive(false);
}
