#pragma once
// A building the player can buy, collect rent from in person and sell again. Value and rent
// grow with the time owned, computed from two saved time stamps in UTC seconds since the epoch
// (older saves kept a day-of-month stamp; those are read once and converted).
#include "engine/Json.hpp"
#include "engine/Reflect.hpp"

#include <functional>
#include <string>

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

class PropertyController : public engine::Component {
    SKY_COMPONENT(PropertyController, engine::Component)
public:
    // The big-map marker object: active exactly while the building is owned.
    engine::Ref<engine::GameObject> propertyMapPointForBigMap;
    // The for-sale sign and its marker: active exactly while the building is not owned, so a
    // player can find the buildings he could buy.
    engine::Ref<engine::GameObject> propertyMapPointForSale;
    // The building's map point: on while the player is inside its volume.
    engine::Ref<engine::GameObject> propertyMapPoint;
    std::string propertyName;
    std::string propertyDescription;
    std::string propertyIndex;
    int priceBaseValue = 0;
    int resaleBaseValue = 0;
    int rentBasePrice = 0;  // coins per hour at a multiplier of 1

    // UTC seconds since the epoch; a test may set its own clock. Without one, the setting
    // SKYLINE_RENT_CLOCK (whole seconds since the epoch) holds the buildings' clock at that time
    // for the run, so a scripted run can come back "days later"; else the system clock.
    static std::function<long long()> Clock;
    static long long CurrentTime();

    std::string Key() const { return propertyName + propertyIndex; }
    bool propertyCurrentStatus() const;
    void SetPropertyCurrentStatus(bool owned);
    long long PropertyPurchaseTime();
    long long LastTimeRentCollected();
    // 1 plus the days owned; the elapsed time counts from 0, never below.
    float propertyValueMultiplyerWithTime();
    int currentRentValue();
    int currentResaleValue();
    // The rating image's fill, in [0, 1].
    float ratingFillerValue();

    // Pays the price (false, and nothing moves, without enough coins or when owned).
    bool PurchaseProperty();
    // Pays the rent due into the wallet.
    int CollectRent();
    // Pays the resale value and gives the building up (false when not owned).
    bool SellProperty();
    void CheckPurchasedConditionalMapPoint();
    // For the run report: the player's state, health and position, the building, whether it is
    // owned, its multiplier, rent due and resale value, and the coins.
    engine::Json Detail();

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    // A saved stamp as epoch seconds; an old day-of-month stamp is converted and written back.
    long long Stamp(const std::string& suffix);
    void SetStamp(const std::string& suffix, long long value);
    static void RequestInterstitial();
};
