// The gun rack: the two gates of switching, next and previous with few guns owned, the
// empty-gun switch, a saved gun outside the rack.
#include "WeaponsTestSupport.hpp"

#include "engine/Time.hpp"
#include "weapons/WeaponPricesContainer_SO.hpp"

#include <fstream>

namespace {

using WeaponSelectorTest = WeaponsTest;

TEST_F(WeaponSelectorTest, WithOnlyTheFirstGunNextAndPreviousKeepIt) {
    LoadRange();
    EnterShootingMode();
    WeaponSelector* rack = Rack();
    int changes = 0;
    // The listener counts each raise of the change event, switch or not, which is how the two
    // presses below are told apart.
    rack->onGunChange.AddListener([&] { ++changes; });
    // Clearing nextselect opens the interval gate by hand, so the press below can't be dropped for
    // coming too soon.
    rack->nextselect = 0;
    engine::Input::PressButton("Select Next Weapon");
    Seconds(1.f);
    EXPECT_EQ(rack->currentWeapon, 0);
    EXPECT_EQ(changes, 1) << "next raises the change without a switch";
    EXPECT_TRUE(Events("gun switched").empty());
    rack->nextselect = 0;
    engine::Input::PressButton("Select Previous Weapon");
    Seconds(1.f);
    EXPECT_EQ(rack->currentWeapon, 0);
    EXPECT_EQ(changes, 3) << "previous at index 0 re-arms the gun: the request and the completed selection";
    // The next press above logged no switch, so this one event belongs to the previous press.
    EXPECT_EQ(Events("gun switched").size(), 1u);
}

TEST_F(WeaponSelectorTest, ARequestInsideTheIntervalOrDuringAReloadIsDropped) {
    SaveUnlocked();
    LoadRange();
    EnterShootingMode();
    WeaponSelector* rack = Rack();
    rack->nextselect = 0;
    rack->SelectWeapon_Func(1);
    Seconds(0.6f);
    ASSERT_EQ(rack->currentWeapon, 1);
    rack->SelectWeapon_Func(0);  // 0.6 s after the last: inside the 2 s
    Seconds(0.6f);
    EXPECT_EQ(rack->currentWeapon, 1);
    // The rifle reloads on its first frame; the rack waits for it.
    ASSERT_TRUE(Gun(1)->isreloading);
    // With the interval cleared, only the reload is left to drop the next request, so this checks
    // the second gate alone.
    rack->nextselect = 0;
    rack->SelectWeapon_Func(0);
    Seconds(0.6f);
    EXPECT_EQ(rack->currentWeapon, 1);
    Seconds(1.5f);
    // This comes 0.6 + 1.5 = 2.1 s after the dropped request: the reload is over, and the 2 s
    // interval would have run out too. That is why nextselect needs no reset here.
    rack->SelectWeapon_Func(0);
    Seconds(0.6f);
    EXPECT_EQ(rack->currentWeapon, 0);
    EXPECT_TRUE(Gun(0)->gameObject()->activeSelf());
    EXPECT_FALSE(Gun(1)->gameObject()->activeSelf());
    // Rack index 0 is saved as gun id 18; the index is the id minus 18, as in the fixture's Hold.
    EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedGun(), 18);
}

TEST_F(WeaponSelectorTest, FireWithAnEmptyGunMovesOnAtMostEveryTwoSeconds) {
    SaveUnlocked();
    LoadRange();
    EnterShootingMode();
    WeaponSelector* rack = Rack();
    Counts()->bulletsArrays[0] = 0;
    // Both the shared count and the gun's own ammunition are emptied, so the press meets a gun
    // with nothing left.
    Gun(0)->_tempAmmo = 0;
    rack->nextselect = 0;
    engine::Input::PressButton("Fire");
    // This frame handles the press while the rifle's count is still untouched; emptying it earlier
    // would change what the switch finds.
    Frames(1);
    // The rifle's count is empty too.
    Counts()->bulletsArrays[1] = 0;
    Seconds(0.6f);
    EXPECT_EQ(rack->currentWeapon, 1);
    const float first = engine::Time::time();
    // Presses inside 2 s of the switch do nothing.
    for (int i = 0; i < 5; ++i) {
        // The first switch was asked for 37 frames (0.62 s) before the loop, so the five presses
        // fall between about 0.62 and 1.62 s after it.
        engine::Input::PressButton("Fire");
        Seconds(0.25f);
    }
    EXPECT_EQ(rack->currentWeapon, 1);
    while (engine::Time::time() < first + 1.6f) Frames(1);
    // About 2.2 s have passed since the first press (0.62 + 1.6), so the interval is over and the
    // rack moves on from index 1 back to 0.
    engine::Input::PressButton("Fire");
    Seconds(0.6f);
    EXPECT_EQ(rack->currentWeapon, 0);
}

TEST_F(WeaponSelectorTest, HiddenGunsStillSwitchByTheNextButtonOnly) {
    SaveUnlocked();
    LoadRange();
    WeaponSelector* rack = Rack();
    Seconds(0.3f);
    ASSERT_TRUE(rack->hideweapons);
    // Cleared once for all three presses: the interval can't explain why the first two do nothing,
    // and the third shows that they did not use it up.
    rack->nextselect = 0;
    engine::Input::PressButton("CycleWeapons");
    Frames(1);
    EXPECT_EQ(rack->currentWeapon, 0);
    engine::Input::PressButton("Select Previous Weapon");
    Frames(1);
    EXPECT_EQ(rack->currentWeapon, 0);
    engine::Input::PressButton("Select Next Weapon");
    Frames(1);
    EXPECT_EQ(rack->currentWeapon, 1);
}

TEST_F(WeaponSelectorTest, ASavedGunOutsideTheRackFallsBackToTheFirst) {
    // The saved id must be in place before the range loads, because the fallback is expected right
    // after LoadRange.
    PlayerPrefsHandler::SetCurrentSelectedGun(GunTypeInSelection::TwoHanded, 44);
    const int warnings = engine::Log::WarningCount();
    LoadRange();
    EXPECT_EQ(Rack()->currentWeapon, 0);
    EXPECT_GT(engine::Log::WarningCount(), warnings);
    EnterShootingMode();
    EXPECT_TRUE(Gun(0)->gameObject()->activeSelf());
    EXPECT_EQ(Rack()->GetCurrentWeapon(), Gun(0));
}

TEST_F(WeaponSelectorTest, LeavingShootingModeHidesTheGunAndShowsItAgainOnReturn) {
    LoadRange();
    EnterShootingMode();
    engine::GameObject* player = Find("PlayerCharacter");
    player->SendMessage("DisableShootingMode");
    Seconds(0.3f);
    EXPECT_FALSE(Gun(0)->gameObject()->activeSelf());
    EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedGun(), -1);
    // Back within the hide's wait: the gun still comes back.
    player->SendMessage("EnableShootingMode");
    // Two frames are about 0.03 s, much shorter than the 0.3 s allowed for hiding above.
    Frames(2);
    player->SendMessage("DisableShootingMode");
    Frames(2);
    player->SendMessage("EnableShootingMode");
    Seconds(0.5f);
    // Half a second is longer than that hide took, so a hide still pending from the last
    // DisableShootingMode would show up here.
    EXPECT_TRUE(Gun(0)->gameObject()->activeSelf());
}

}  // namespace

namespace {

TEST_F(WeaponSelectorTest, AFirstRunUnlocksTheFreeGunsOfThePriceList) {
    // A price list of twenty rows: every gun costs, but the rifle (id 19) is free.
    engine::Json rows = engine::Json::array();
    // Ids 0 to 16 are one-handed, 17 is the pistol, and 18 and 19 are two-handed. Prices run from
    // 1000 to 1018, with 0 for id 19.
    for (int id = 0; id < 20; ++id)
        rows.push_back({{"gunName", "Gun " + std::to_string(id)},
                        {"gunTypeInSelection", id < 17 ? "OneHanded" : id == 17 ? "Pistol" : "TwoHanded"},
                        {"price", id == 19 ? 0 : 1000 + id},
                        {"weapon", {{"weaponName", "Gun " + std::to_string(id)}}}});
    const std::filesystem::path assets(engine::Assets::Root());
    std::filesystem::create_directories(assets / "data/weapons");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the rescan below.
    std::ofstream(assets / "data/weapons/RangePrices.json")
        << engine::Json{{"type", "WeaponPricesContainer_SO"}, {"priceListForWeapons", rows}}.dump();
    const std::filesystem::path scene = assets / "scenes/ShootingRange.json";
    engine::Json range = engine::Json::parse(std::ifstream(scene));
    // The path relies on the order in ShootingRange.json: the second component of the first object
    // must be the one holding the price list.
    range["objects"][0]["components"][1]["weaponPricesContainer_SO"] = "RangePrices";
    std::ofstream(scene) << range.dump();
    // The price list did not exist when SetUp set the root, so the rescan has to come after both
    // files are written and before the range is loaded.
    engine::Assets::Rescan();

    LoadRange();
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    EXPECT_TRUE(PlayerPrefsHandler::IsGunsWithZeroPriceAlreadyPurchased());
    EXPECT_TRUE(PlayerPrefsHandler::IsGunUnlocked(19));
    EXPECT_FALSE(PlayerPrefsHandler::IsGunUnlocked(18));
    EXPECT_EQ(GameObjectsContainer::Instance()->weaponPricesContainer_SO->priceListForWeapons[3].weapon.weaponName,
              "Gun 3");
    // Owned now: the next gun is the rifle.
    Rack()->nextselect = 0;
    engine::Input::PressButton("Select Next Weapon");
    Seconds(0.6f);
    EXPECT_EQ(Rack()->currentWeapon, 1);
}

}  // namespace
