// Buildings with rent on a real preference file, by a clock the test sets.
#include "core/CoreTestSupport.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "missions/PropertyController.hpp"

#include <ctime>

namespace {

using engine::GameObject;

class PropertyTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        PropertyController::Clock = [this] { return now; };
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<Data_Container>();
        GameObject* building = GameObject::Create("Building");
        marker = GameObject::Create("BigMapMarker");
        building->SetActive(false);
        property = building->AddComponent<PropertyController>();
        property->propertyName = "Tower";
        property->propertyIndex = "0";
        property->priceBaseValue = 50000;
        property->resaleBaseValue = 40000;
        property->rentBasePrice = 100;
        property->propertyMapPointForBigMap = marker;
        building->SetActive(true);
    }
    void TearDown() override {
        PropertyController::Clock = nullptr;
        CoreTest::TearDown();
    }
    static long long Local(int year, int month, int day, int hour) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_isdst = -1;
        return static_cast<long long>(std::mktime(&t));
    }
    long long now = 1798365600;  // 2026-12-27 10:00 UTC
    Data_Container* wallet = nullptr;
    GameObject* marker = nullptr;
    PropertyController* property = nullptr;
};

TEST_F(PropertyTest, BoughtWithExactlyItsPriceAccruesRentAndGainsValueByTheDay) {
    // Never bought: the stamps are now, so nothing has accrued.
    EXPECT_FLOAT_EQ(property->propertyValueMultiplyerWithTime(), 1.f);
    EXPECT_EQ(property->currentRentValue(), 0);
    EXPECT_EQ(property->currentResaleValue(), 40000);
    EXPECT_FALSE(marker->activeSelf());

    wallet->SetCoins(49999);
    EXPECT_FALSE(property->PurchaseProperty());
    EXPECT_EQ(wallet->Coins(), 49999);
    EXPECT_FALSE(property->propertyCurrentStatus());

    wallet->SetCoins(50000);
    ASSERT_TRUE(property->PurchaseProperty());
    EXPECT_EQ(wallet->Coins(), 0);
    EXPECT_TRUE(property->propertyCurrentStatus());
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_EQ(engine::PrefStore::Global().GetString("Tower0PropertyPurchaseTime"), std::to_string(now));
    EXPECT_EQ(property->currentRentValue(), 0);
    wallet->SetCoins(60000);
    EXPECT_FALSE(property->PurchaseProperty());  // already owned: no money moves
    EXPECT_EQ(wallet->Coins(), 60000);
    wallet->SetCoins(0);

    now += 3600;  // one hour: rent at 100 an hour times 1 + 1/24
    EXPECT_EQ(property->currentRentValue(), static_cast<int>((1.0f + 1.0f / 24.0f) * 100.0));
    const int rent = property->CollectRent();
    EXPECT_EQ(rent, 104);
    EXPECT_EQ(wallet->Coins(), 104);
    EXPECT_EQ(property->currentRentValue(), 0);

    now += 3 * 86400 - 3600;  // three days after the purchase
    EXPECT_FLOAT_EQ(property->propertyValueMultiplyerWithTime(), 4.f);
    EXPECT_EQ(property->currentResaleValue(), 160000);
    EXPECT_FLOAT_EQ(property->ratingFillerValue(), 1.f);  // 4 * 100 * 360 / 50000 is past 1

    ASSERT_TRUE(property->SellProperty());
    EXPECT_EQ(wallet->Coins(), 104 + 160000);
    EXPECT_FALSE(property->propertyCurrentStatus());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(property->SellProperty());  // not owned: nothing
    EXPECT_EQ(wallet->Coins(), 104 + 160000);
}

TEST_F(PropertyTest, ElapsedTimeIsNeverNegativeAndOldDayOfMonthStampsAreConverted) {
    // A clock set back past the purchase: no negative multiplier, no negative rent, and a
    // sale never takes coins away.
    wallet->SetCoins(50000);
    ASSERT_TRUE(property->PurchaseProperty());
    now -= 5 * 86400;
    EXPECT_FLOAT_EQ(property->propertyValueMultiplyerWithTime(), 1.f);
    EXPECT_EQ(property->currentRentValue(), 0);
    EXPECT_EQ(property->CollectRent(), 0);
    ASSERT_TRUE(property->SellProperty());
    EXPECT_EQ(wallet->Coins(), 40000);

    // Stamps an older save wrote (day of month x 86400 + seconds of the day), read once.
    struct Case {
        long long now;
        long long oldStamp;
        float multiplier;
    };
    for (Case c : {Case{Local(2026, 12, 8, 10), 5 * 86400 + 10 * 3600, 4.f},    // the same month
                   Case{Local(2026, 12, 2, 10), 30 * 86400 + 10 * 3600, 3.f},   // the month before
                   Case{Local(2026, 12, 8, 10), 8 * 86400 + 10 * 3600, 1.f}}) {  // just now
        SCOPED_TRACE(c.oldStamp);
        now = c.now;
        engine::PrefStore::Global().SetInt("Tower0", 1);
        engine::PrefStore::Global().SetString("Tower0PropertyPurchaseTime", std::to_string(c.oldStamp));
        engine::PrefStore::Global().SetString("Tower0LastTimeRentCollected", std::to_string(c.oldStamp));
        EXPECT_FLOAT_EQ(property->propertyValueMultiplyerWithTime(), c.multiplier);
        const long long converted = std::stoll(engine::PrefStore::Global().GetString("Tower0PropertyPurchaseTime"));
        EXPECT_EQ(converted, c.now - static_cast<long long>((c.multiplier - 1.f) * 86400));
        EXPECT_GE(property->currentRentValue(), 0);
    }
    // A stamp that is no number counts from now.
    engine::PrefStore::Global().SetString("Tower0PropertyPurchaseTime", "yesterday");
    EXPECT_FLOAT_EQ(property->propertyValueMultiplyerWithTime(), 1.f);
}

}  // namespace
