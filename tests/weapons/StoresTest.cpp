// The weapon wheel, the ammunition store and the walk-in gun store in the shooting range: the
// wheel's ammunition texts and choices, the store's grants after a rewarded advertisement, and
// the gun store's carousel, prices, purchases and equipping against the coin wallet.
#include "WeaponsTestSupport.hpp"

#include "core/base/UIObjectsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "engine/Assets.hpp"
#include "engine/Json.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "player/PlayerCombat.hpp"
#include "services/ShowAdsController.hpp"
#include "weapons/AmmoStoreController.hpp"
#include "weapons/GamePlayInventoryController.hpp"
#include "weapons/GunStoreController.hpp"
#include "weapons/GunsStoreSelectionController.hpp"

#include <cstdlib>
#include <fstream>

namespace {

class StoresTest : public WeaponsTest {
protected:
    void TearDown() override {
        // The variable belongs to the whole process, so it would leak into later tests if it
        // stayed set. Clearing it is harmless for tests that never set it.
        unsetenv("SKYLINE_REACHABILITY");
        WeaponsTest::TearDown();
    }
    // The shipped price list with some prices changed, written over the copy of the game's data.
    void Prices(std::initializer_list<std::pair<int, float>> changes) {
        const std::filesystem::path file = dir_ / "assets/data/weapons/WeaponPrices.json";
        std::ifstream in(file);
        // The whole list is in memory before the same file is opened for writing below, which
        // empties it. The gun's id is used as its position in the list.
        engine::Json list = engine::Json::parse(in);
        for (auto [id, price] : changes) list["priceListForWeapons"][id]["price"] = price;
        std::ofstream(file) << list.dump(1);
    }
    // The range with a wallet of `coins` on the managers.
    Data_Container* RangeWithWallet(int coins) {
        // The range comes first because GameManagers is found in the loaded scene. SetCoins then
        // fixes the balance, whatever the wallet started with.
        LoadRange();
        Find("GameManagers")->AddComponent<ShowAdsController>();
        auto* wallet = Find("GameManagers")->AddComponent<Data_Container>();
        wallet->SetCoins(coins);
        return wallet;
    }
    // The store's selection screen, opened at its counter.
    GunsStoreSelectionController* Counter() {
        engine::GameObject* store = engine::Assets::Instantiate("GunStore", {40, 0, 40}, engine::Quaternion(1, 0, 0, 0));
        auto* flow = store->GetComponent<GunStoreController>();
        flow->gunStoreEnvironment->SetActive(true);
        // Nobody walks up to the counter here, so the objects that the trigger would enable are
        // switched on by hand, followed by one frame for them to start.
        for (auto& o : flow->objectToEnableOnTrigger) o->SetActive(true);
        Frames(1);
        return flow->gunsStoreSelectionController.get();
    }
    static bool Active(const engine::Ref<engine::Image>& image) { return image->gameObject()->activeSelf(); }
};

TEST_F(StoresTest, TheWheelShowsTheTwoHandedGunsBulletsBeyondFullClipsAndTheRockets) {
    LoadRange();
    auto* wheel = engine::GameObject::Create("Wheel")->AddComponent<GamePlayInventoryController>();
    auto* two = engine::GameObject::Create("TwoHandedText")->AddComponent<engine::Text>();
    auto* rpg = engine::GameObject::Create("RpgText")->AddComponent<engine::Text>();
    wheel->twoHandedAmmoText = two;
    wheel->rpgAmmoText = rpg;
    PlayerPrefsHandler::SetCurrentSelectedGun(GunTypeInSelection::TwoHanded, 19);  // clips of 30, 7.62 mm
    Counts()->bulletsArrays[static_cast<int>(BulletType::_7p62mm)] = 95;
    Counts()->bulletsArrays[static_cast<int>(BulletType::_RPG)] = 4;
    wheel->UpdateAmmosTextOnInventoryUI();
    // 95 bullets in clips of 30 make three full clips with 5 left over, hence 5/3.
    EXPECT_EQ(two->text, "5/3");
    // The rockets do not follow that pattern: the text shows one loaded rocket and then the whole
    // count of 4.
    EXPECT_EQ(rpg->text, "1/4");
}

// (The range has no game-flow controller: the mode is switched here; the city run shows the
// wheel entering shooting mode by itself.)
TEST_F(StoresTest, AGunSlotOfTheWheelPutsTheSavedGunInHand) {
    LoadRange();
    Find("PlayerCharacter")->SendMessage("EnableShootingMode");
    Seconds(2.5f);  // past the rack's first select interval
    PlayerPrefsHandler::UnlockGunWithID(23);
    // The unlock is only written to the preferences. The rack has to read its list again before it
    // can offer the gun.
    Rack()->RecheckHaveWeaponsList();
    PlayerPrefsHandler::SetCurrentSelectedGun(GunTypeInSelection::TwoHanded, 23);
    auto* wheel = engine::GameObject::Create("Wheel")->AddComponent<GamePlayInventoryController>();
    wheel->WeaponButtonClicked(static_cast<int>(GunTypeInSelection::TwoHanded));
    EXPECT_FALSE(wheel->gameObject()->activeSelf()) << "the wheel closes";
    Seconds(1.f);
    // The rack's places start at gun id 18, so id 23 is place 5, the same index that is used two
    // lines below.
    EXPECT_EQ(Rack()->currentWeapon, 23 - 18);
    EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedGun(), 23);
    EXPECT_TRUE(Rack()->Weapons[5]->gameObject()->activeSelf());
}

TEST_F(StoresTest, OfflineAHandWeaponSlotOnlyAsksForTheConnection) {
    // Set before the range loads, so every component sees the missing connection from its start.
    setenv("SKYLINE_REACHABILITY", "none", 1);
    LoadRange();
    engine::GameObject* panel = engine::GameObject::Create("InternetPanel");
    // Starts hidden, so finding it active later proves that the slot opened it.
    panel->SetActive(false);
    UIObjectsContainer::Instance()->turnOnInternetConnectionPanel = panel;
    auto* wheel = engine::GameObject::Create("Wheel")->AddComponent<GamePlayInventoryController>();
    // Remembered so that the test can show the refused choice left the saved gun alone.
    const int inHand = PlayerPrefsHandler::CurrentSelectedGun();
    wheel->WeaponButtonClicked(static_cast<int>(GunTypeInSelection::Pistol));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(wheel->gameObject()->activeSelf()) << "the wheel stays open";
    EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedGun(), inHand);
    EXPECT_TRUE(Events("interstitial requested").empty());
}

TEST_F(StoresTest, TheAmmoStorePaysItsGrantOnlyAfterTheRewardedAd) {
    // Reports a working connection, in contrast to the offline test above.
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    struct Case {
        BulletType type;
        int grant;
    } cases[] = {{BulletType::_12Gauge, 15}, {BulletType::_FlameThrower, 200}, {BulletType::_9mm, 60}};
    Data_Container* wallet = RangeWithWallet(100);
    auto* store = engine::GameObject::Create("AmmoStore")->AddComponent<AmmoStoreController>();
    for (const Case& c : cases) {
        // Two counts are followed: the saved one and the live one of the scene. Both must rise by
        // the same grant.
        const int before = PlayerPrefsHandler::GetBackUpBullets(c.type);
        const int live = Counts()->GetBulletsByType(c.type);
        store->WatchVideoAdToGetBullets(static_cast<int>(c.type));
        EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(c.type), before) << "nothing before the ad is watched";
        // This static id tells the wallet which reward is pending, so it must be set before the ad
        // is reported as watched.
        EXPECT_EQ(Data_Container::currentRewardedAdId, 201);
        wallet->RewardedAdWatched();
        EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(c.type), before + c.grant);
        EXPECT_EQ(Counts()->GetBulletsByType(c.type), live + c.grant) << "the live counts follow the store";
        // A second report without a new request must pay nothing: after 15 shells for the shotgun
        // type, the count stays at before + 15.
        wallet->RewardedAdWatched();
        EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(c.type), before + c.grant) << "one payment per ad";
    }
    // The last grant in the loop was 60, so the 15 expected below comes from type 3, and type 9
    // must leave it as it is.
    store->GetBulletsToAdd(3);
    store->GetBulletsToAdd(9);
    EXPECT_EQ(store->ammoToAdd, 15) << "a type outside the table keeps the amount";
}

TEST_F(StoresTest, TheCarouselWrapsBothWaysAndOpensOnTheCurrentOneHandedWeapon) {
    RangeWithWallet(0);
    // Opening on a weapon that is free and equipped needs it to be unlocked first, and nothing
    // else in this test does that.
    PlayerPrefsHandler::UnlockGunWithID(0);  // a first run unlocks the free rows
    GunsStoreSelectionController* screen = Counter();
    ASSERT_NE(screen, nullptr);
    const int n = static_cast<int>(screen->guns.size());
    ASSERT_EQ(n, 31);
    EXPECT_EQ(screen->currentGunIndex, 0) << "the current OneHanded weapon";
    EXPECT_TRUE(Active(screen->gunIsSelectedLabel)) << "free and equipped";
    // With 31 guns the valid indices run from 0 to 30: one step back from 0 lands on 30, and one
    // step forward returns to 0.
    screen->SelectPreviousGun();
    EXPECT_EQ(screen->currentGunIndex, n - 1);
    screen->SelectNextGun();
    EXPECT_EQ(screen->currentGunIndex, 0);
    // 31 is one past the last index, and asking for it must not leave the carousel outside the
    // list.
    screen->SelectGun(n);
    EXPECT_EQ(screen->currentGunIndex, 0);
}

TEST_F(StoresTest, APriceIsComparedAsARealNumberAndChargedTruncated) {
    struct Case {
        float price;
        int coins;
        bool bought;
        int left;
    } cases[] = {{1000, 1000, true, 0}, {1001, 1000, false, 1000}, {99.5f, 99, false, 99}, {99.5f, 100, true, 1}, {0, 0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " for " + std::to_string(c.coins));
        TearDown();
        SetUp();
        // The price file is changed before the range and the store are created, so they read the
        // new value.
        Prices({{20, c.price}});
        Data_Container* wallet = RangeWithWallet(c.coins);
        GunsStoreSelectionController* screen = Counter();
        screen->SelectGun(20);
        // Even a gun priced at 0 shows the buy button first: being free does not make it owned.
        ASSERT_TRUE(Active(screen->buyGunButton));
        screen->BuyGun();
        EXPECT_EQ(PlayerPrefsHandler::IsGunUnlocked(20), c.bought);
        EXPECT_EQ(wallet->Coins(), c.left);
        EXPECT_EQ(screen->notEnoughCashPanel->activeSelf(), !c.bought);
        EXPECT_EQ(Active(screen->selectGunButton), c.bought) << "bought, not equipped";
        // Gun 20 stands at place 2 of the rack, since ids count from 18 there.
        EXPECT_EQ(Rack()->HaveWeapons[2], c.bought) << "the rack learns of it";
    }
}

TEST_F(StoresTest, EquippingAGunSavesItForItsSlotAndInHand) {
    RangeWithWallet(5000);
    GunsStoreSelectionController* screen = Counter();
    screen->SelectGun(22);
    // The 5000 coins cover the price of 1000, so the purchase goes through and the gun can be
    // equipped next.
    screen->BuyGun();
    screen->EquipGun();
    // Equipping writes two records, the choice for the two-handed slot and the gun in hand, and
    // both must name 22.
    EXPECT_EQ(PlayerPrefsHandler::GetCurrentSelectedGun(GunTypeInSelection::TwoHanded), 22);
    EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedGun(), 22);
    EXPECT_TRUE(Active(screen->gunIsSelectedLabel));
    EXPECT_EQ(screen->inventory_TwoHanded->sprite, "icon_revolver");
    // The bars move toward their values over several frames, so reading the fill at once would
    // catch it on the way.
    Seconds(2.f);
    EXPECT_FLOAT_EQ(screen->weaponPowerImage->fillAmount, 0.6f) << "the bars glide to the gun's values";
    EXPECT_EQ(screen->weaponPriceText->text, "<color=#005500>$ </color>1000");
}

}  // namespace
