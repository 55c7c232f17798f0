// Buildings with rent on a real preference file, by a clock the test sets.
#include "core/CoreTestSupport.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "missions/PropertyController.hpp"
#include "missions/PropertyInstanceUIController.hpp"
#include "missions/PropertyMapPoint.hpp"

#include <chrono>
#include <cstdlib>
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

TEST_F(PropertyTest, TheRunsClockSettingHoldsTheBuildingsClockAndABadOneFallsBackToTheSystemClock) {
    PropertyController::Clock = nullptr;
    const auto system = [] {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    };
    struct Case {
        const char* setting;
        long long held;  // -1: the system clock
    };
    for (Case c : {Case{"1798365600", 1798365600}, Case{"0", 0}, Case{"", -1}, Case{"yesterday", -1}, Case{"-86400", -1},
                   Case{"1798365600x", -1}, Case{"99999999999999999999999", -1}}) {
        SCOPED_TRACE(c.setting);
        setenv("SKYLINE_RENT_CLOCK", c.setting, 1);
        if (c.held >= 0) {
            EXPECT_EQ(PropertyController::CurrentTime(), c.held);
        } else {
            EXPECT_NEAR(static_cast<double>(PropertyController::CurrentTime()), static_cast<double>(system()), 5.0);
        }
    }
    EXPECT_GE(engine::Log::WarningCount(), 1) << "a setting that is no time says so";
    // A test's own clock comes first.
    setenv("SKYLINE_RENT_CLOCK", "1798365600", 1);
    PropertyController::Clock = [] { return 42LL; };
    EXPECT_EQ(PropertyController::CurrentTime(), 42);
    unsetenv("SKYLINE_RENT_CLOCK");
}

TEST_F(PropertyTest, TheForSaleSignStandsExactlyWhileNobodyOwnsTheBuilding) {
    GameObject* sign = GameObject::Create("ForSaleSign");
    property->propertyMapPointForSale = sign;
    property->CheckPurchasedConditionalMapPoint();
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_FALSE(marker->activeSelf());
    wallet->SetCoins(50000);
    ASSERT_TRUE(property->PurchaseProperty());
    EXPECT_FALSE(sign->activeSelf());
    EXPECT_TRUE(marker->activeSelf());
    ASSERT_TRUE(property->SellProperty());
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_FALSE(marker->activeSelf());
}

// The panels on the building's indicator, through the map point, as a player in the volume sees them.
class PropertyPanelsTest : public PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        point = GameObject::Create("MapPoint");
        point->SetActive(false);
        auto* mapPoint = point->AddComponent<PropertyMapPoint>();
        mapPoint->propertyController = property;
        property->propertyMapPoint = point;
        GameObject* indicator = GameObject::Create("Indicator");
        indicator->SetActive(false);
        ui = indicator->AddComponent<PropertyInstanceUIController>();
        ui->propertyMapPoint = mapPoint;
        for (auto* panel : {&ui->buyingPanel, &ui->buyingConfirmationPanel, &ui->rentCollectionPanel, &ui->rentNotAvailablePanel,
                            &ui->salePanel, &ui->saleConfirmationPanel, &ui->notEnoughCashPanel}) {
            GameObject* o = GameObject::Create("Panel");
            o->SetActive(false);
            *panel = o;
        }
        for (auto* text : {&ui->propertyNameText, &ui->buyingPriceText, &ui->rentalPricePerDayText, &ui->rentCollectionText,
                           &ui->saleCollectionText, &ui->saleCollectionText_confirmationPanel})
            *text = GameObject::Create("Text")->AddComponent<engine::Text>();
        ui->ratingPng = GameObject::Create("Rating")->AddComponent<engine::Image>();
        point->SetActive(true);
        indicator->SetActive(true);
        Frames(1);  // the first fill waits for the main-thread queue
    }
    // Which panels show, in the order buy, confirm, rent, no rent, sale, confirm sale, no cash.
    std::string Panels() const {
        std::string out;
        for (const auto* panel : {&ui->buyingPanel, &ui->buyingConfirmationPanel, &ui->rentCollectionPanel, &ui->rentNotAvailablePanel,
                                  &ui->salePanel, &ui->saleConfirmationPanel, &ui->notEnoughCashPanel})
            out += (*panel)->activeSelf() ? '1' : '0';
        return out;
    }
    static int CountNotes(const std::string& what) {
        int n = 0;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"]) n += e["what"] == what ? 1 : 0;
        return n;
    }
    GameObject* point = nullptr;
    PropertyInstanceUIController* ui = nullptr;
};

TEST_F(PropertyPanelsTest, BuyWithExactlyThePriceCollectTheRentInPersonAndSellAfterThreeDays) {
    EXPECT_EQ(Panels(), "1000000");
    EXPECT_EQ(ui->propertyNameText->text, "Tower");
    EXPECT_EQ(ui->buyingPriceText->text, "$50000");
    EXPECT_EQ(ui->rentalPricePerDayText->text, "$100");
    EXPECT_FLOAT_EQ(ui->ratingPng->fillAmount, 0.72f);  // 100 * 360 / 50000

    // Short of the price: the no-cash panel, nothing bought.
    wallet->SetCoins(49999);
    ui->PurchaseProperty();
    EXPECT_EQ(Panels(), "0100000");
    ui->FinalConfirmationToPurchaseProperty();
    EXPECT_EQ(Panels(), "0100001");
    EXPECT_FALSE(property->propertyCurrentStatus());
    EXPECT_EQ(wallet->Coins(), 49999);

    // Exactly the price: bought, 0 coins left, no rent yet.
    wallet->SetCoins(50000);
    ui->notEnoughCashPanel->SetActive(false);
    ui->FinalConfirmationToPurchaseProperty();
    EXPECT_EQ(wallet->Coins(), 0);
    EXPECT_TRUE(property->propertyCurrentStatus());
    EXPECT_EQ(Panels(), "0001000");
    EXPECT_TRUE(marker->activeSelf());

    // An hour later, back in the volume: the rent is due and refreshes within 5 s.
    point->SetActive(false);
    now += 3600;
    point->SetActive(true);
    ui->gameObject()->SetActive(false);
    ui->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(Panels(), "0010000");
    EXPECT_EQ(ui->rentCollectionText->text, "$104");
    now += 36;  // one more coin of rent, shown at the next refresh, 5 s of game time on
    Frames(30);
    EXPECT_EQ(ui->rentCollectionText->text, "$104");
    Frames(300);
    EXPECT_EQ(ui->rentCollectionText->text, "$105");
    ui->CollectRent();
    EXPECT_EQ(wallet->Coins(), 105);
    EXPECT_FALSE(point->activeSelf());  // collected in person; the panels close

    // Three days after the purchase: m = 4, the sale pays four times the resale base.
    now += 3 * 86400 - 3636;
    EXPECT_FLOAT_EQ(property->propertyValueMultiplyerWithTime(), 4.f);
    point->SetActive(true);
    ui->gameObject()->SetActive(false);
    ui->gameObject()->SetActive(true);
    Frames(1);
    ui->SalePropertyFromRentMenu();
    EXPECT_EQ(Panels(), "0000100");
    EXPECT_EQ(ui->saleCollectionText->text, "$160000");
    ui->SaleProperty();
    EXPECT_EQ(Panels(), "0000010");
    ui->NotSaleNow();
    EXPECT_EQ(Panels(), "0000100");
    ui->SaleProperty();
    ui->FinalConfirmationToSaleProperty();
    EXPECT_EQ(wallet->Coins(), 105 + 160000);
    EXPECT_FALSE(property->propertyCurrentStatus());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(point->activeSelf());
    ui->FinalConfirmationToSaleProperty();  // not owned any more: no money moves
    EXPECT_EQ(wallet->Coins(), 105 + 160000);
}

TEST_F(PropertyPanelsTest, TheNotEnoughCoinsNoticeGoesWithBackAndEveryOpeningStartsAtTheFirstPanel) {
    wallet->SetCoins(100);
    ui->PurchaseProperty();
    ui->FinalConfirmationToPurchaseProperty();
    EXPECT_EQ(Panels(), "0100001");
    ui->CancelFinalConfirmationToPurchaseProperty();
    EXPECT_EQ(Panels(), "1000000") << "going back answers the notice";

    // Left on the confirmation with the notice showing, the player walks off and comes back.
    ui->PurchaseProperty();
    ui->FinalConfirmationToPurchaseProperty();
    EXPECT_EQ(Panels(), "0100001");
    point->SetActive(false);
    ui->gameObject()->SetActive(false);
    point->SetActive(true);
    ui->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(Panels(), "1000000");
    // Shown, hidden and shown again in one frame (as an indicator is made): one fill, one note.
    const int notes = CountNotes("building panels shown");
    ui->gameObject()->SetActive(false);
    ui->gameObject()->SetActive(true);
    ui->gameObject()->SetActive(false);
    ui->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(CountNotes("building panels shown"), notes + 1);
}

}  // namespace
