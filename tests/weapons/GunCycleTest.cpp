// The machine gun's cycle in the shooting range: the first reload, the reload arithmetic, the
// fire interval in frames, the belt, and the guards of an empty clip and a cut-off reload.
#include "WeaponsTestSupport.hpp"

#include "engine/animation/Animator.hpp"
#include "player/UnitState.hpp"
#include "weapons/PlayerShootingController.hpp"

namespace {

using GunCycleTest = WeaponsTest;

TEST_F(GunCycleTest, FirstShownWithAnEmptyClipItReloadsFromTheCount) {
    LoadRange();
    Find("PlayerCharacter")->SendMessage("EnableShootingMode");
    machinegun* gun = Gun(0);
    // Shown after 0.15 s (once the hide of the start-up is over); its first frame starts the long reload (2 s).
    for (int frame = 0; frame < 60 && !gun->gameObject()->activeInHierarchy(); ++frame) Frames(1);
    ASSERT_TRUE(gun->gameObject()->activeInHierarchy());
    Frames(1);
    EXPECT_TRUE(gun->isreloading);
    EXPECT_FALSE(Rack()->canswitch);
    EXPECT_EQ(gun->tempAmmo(), 0);
    Seconds(0.65f);  // 35 % of 2 s lies 0.7 s after the start
    EXPECT_EQ(gun->tempAmmo(), 0);
    Seconds(0.1f);
    EXPECT_EQ(gun->tempAmmo(), 20);
    EXPECT_EQ(Counts()->currentBullets(), 100) << "the count already held the loaded bullets";
    Seconds(1.3f);
    EXPECT_FALSE(gun->isreloading);
    EXPECT_TRUE(Rack()->canswitch);
}

TEST_F(GunCycleTest, AReloadNeverLoadsMoreThanTheCountHolds) {
    struct Case {
        int clip, count, expected;
    } cases[] = {
        {5, 12, 12},    // a partial clip and a small count: 7 loaded
        {5, 100, 20},   // a full clip
        {5, 5, 5},      // nothing stored beyond the clip
        {18, 100, 20},  // a long reload tops up
        {0, 7, 7},
    };
    LoadRange();
    EnterShootingMode();
    machinegun* gun = Gun(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clip) + " in the clip, " + std::to_string(c.count) + " counted");
        Counts()->bulletsArrays[0] = c.count;
        gun->_tempAmmo = c.clip;
        gun->reload();
        ASSERT_TRUE(gun->isreloading);
        Seconds(2.1f);
        EXPECT_EQ(gun->tempAmmo(), c.expected);
        EXPECT_EQ(Counts()->bulletsArrays[0], c.count);
        ASSERT_FALSE(gun->isreloading);
    }
}

TEST_F(GunCycleTest, HeldFireShootsEveryEighthFrameWithATenthOfASecondClip) {
    LoadRange();
    EnterShootingMode();
    machinegun* gun = Gun(0);
    ASSERT_FLOAT_EQ(gun->fireAnim.length, 0.1f);
    engine::Input::SetButton("Aim", true);
    engine::Input::SetButton("Fire", true);
    std::vector<int> shotFrames;
    int last = gun->tempAmmo();
    for (int frame = 0; frame < 50; ++frame) {
        Frames(1);
        if (gun->tempAmmo() != last) shotFrames.push_back(frame);
        last = gun->tempAmmo();
    }
    ASSERT_GE(shotFrames.size(), 5u);
    for (size_t i = 1; i < shotFrames.size(); ++i) EXPECT_EQ(shotFrames[i] - shotFrames[i - 1], 8) << i;
    EXPECT_EQ(Counts()->currentBullets(), 100 - static_cast<int>(shotFrames.size()));
}

TEST_F(GunCycleTest, TheBeltShowsTheLoadedBullets) {
    LoadRange();
    EnterShootingMode();
    machinegun* gun = Gun(0);
    auto shown = [&] {
        std::string s;
        for (auto* b : {&gun->bullet1, &gun->bullet2, &gun->bullet3, &gun->bullet4, &gun->bullet5, &gun->bullet6,
                        &gun->bullet7, &gun->bullet8})
            s += (*b)->gameObject()->activeSelf() ? '1' : '0';
        return s;
    };
    struct Case {
        int loaded;
        const char* belt;
        int next;  // 1-based belt bullet, 0: none
    } cases[] = {{8, "11111111", 0}, {6, "11111110", 7}, {7, "11111110", 7}, {3, "11110000", 4},
                 {9, "11111111", 0}, {1, "11000000", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        gun->_tempAmmo = c.loaded;
        Frames(1);
        EXPECT_EQ(shown(), c.belt);
        const engine::Ref<engine::Transform>* belt[] = {&gun->bullet1, &gun->bullet2, &gun->bullet3, &gun->bullet4,
                                                        &gun->bullet5, &gun->bullet6, &gun->bullet7, &gun->bullet8};
        EXPECT_EQ(gun->nextbullet.get(), c.next ? belt[c.next - 1]->get() : nullptr);
    }
}

TEST_F(GunCycleTest, AnEmptyClipNeverFiresAndStoredBulletsLiftTheReloadBlock) {
    LoadRange();
    EnterShootingMode();
    machinegun* gun = Gun(0);
    gun->_tempAmmo = 0;
    Counts()->bulletsArrays[0] = 0;
    engine::Input::SetButton("Fire", true);
    Frames(10);
    EXPECT_FALSE(gun->canreload) << "an empty count with Fire held blocks reloading";
    EXPECT_EQ(Events("shot fired").size(), 0u);
    // Bullets arrive while Fire is still held: the gun reloads instead of firing from the empty clip.
    Counts()->bulletsArrays[0] = 10;
    Frames(1);
    EXPECT_TRUE(gun->isreloading);
    EXPECT_EQ(gun->tempAmmo(), 0);
    EXPECT_EQ(Events("shot fired").size(), 0u);
    Seconds(1.f);
    EXPECT_EQ(gun->tempAmmo(), 10);
}

TEST_F(GunCycleTest, AReloadCutOffBySwitchingLeavesSwitchingOpen) {
    SaveUnlocked();
    LoadRange();
    EnterShootingMode();
    machinegun* gun = Gun(0);
    gun->_tempAmmo = 5;
    gun->reload();
    ASSERT_FALSE(Rack()->canswitch);
    // The gun goes away half-way (the mode ends, or a switch comes from elsewhere).
    gun->gameObject()->SetActive(false);
    EXPECT_TRUE(Rack()->canswitch);
    EXPECT_FALSE(gun->isreloading);
    EXPECT_FALSE(gun->animator->GetBool("isReloading"));
    Seconds(2.f);
    EXPECT_EQ(gun->tempAmmo(), 5) << "cut off before its load step, the clip stays as it was";
    // The rack switches again.
    Rack()->nextselect = 0;
    engine::Input::PressButton("Select Next Weapon");
    Seconds(0.7f);
    EXPECT_EQ(Rack()->currentWeapon, 1);
    EXPECT_TRUE(Gun(1)->gameObject()->activeInHierarchy());
}

}  // namespace

namespace {

TEST_F(GunCycleTest, GrenadesComeAtMostOnceASecondAcrossGuns) {
    SaveUnlocked();
    LoadRange();
    EnterShootingMode();
    ASSERT_GE(Rack()->grenade(), 1);
    engine::Input::PressButton("ThrowGrenade");
    Seconds(0.5f);
    // Another gun, another press inside the second: the rack's spacing holds.
    Rack()->nextselect = 0;
    Rack()->SelectWeapon_Func(1);
    Seconds(0.1f);
    engine::Input::PressButton("ThrowGrenade");
    Seconds(0.3f);
    EXPECT_EQ(Events("grenade thrown").size(), 1u);
    Seconds(2.5f);
    engine::Input::PressButton("ThrowGrenade");
    Frames(2);
    EXPECT_EQ(Events("grenade thrown").size(), 2u);
}

TEST_F(GunCycleTest, RunningFiresOnlyWithFireHeldAndThenWithTheNormalSpread) {
    LoadRange();
    EnterShootingMode();
    machinegun* gun = Gun(0);
    UnitState* unit = Player()->unitState.get();
    engine::Input::SetButton("Aim", true);
    unit->SetState(UNITSTATE::RUN);
    Player()->shootingController->SetEnabled(false);  // keep the state where the test puts it
    Frames(1);
    EXPECT_FALSE(gun->canfire);
    engine::Input::SetButton("Fire", true);
    Frames(1);
    EXPECT_TRUE(gun->canfire);
    EXPECT_FLOAT_EQ(gun->inaccuracy, gun->spreadNormal);
    unit->SetState(UNITSTATE::IDLE);
    Frames(1);
    EXPECT_FLOAT_EQ(gun->inaccuracy, gun->spreadAim);
}

}  // namespace
