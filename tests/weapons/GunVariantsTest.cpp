// The gun variants of the rack in the shooting range: each fires and reloads its own way (the
// plain rifle's magazine, the minigun's spin, the revolver's chambers, the shotgun's pump and
// shells, the sniper's bolt, the Thumper's two barrels).
#include "WeaponsTestSupport.hpp"

#include "engine/audio/AudioSource.hpp"
#include "weapons/GenericShooter.hpp"
#include "weapons/Thumper.hpp"
#include "weapons/minigun.hpp"
#include "weapons/revolver.hpp"
#include "weapons/shotgun.hpp"
#include "weapons/sniper.hpp"

namespace {

// Runs one gun at a time through its clip and reload and compares rounds, flags and reported
// events with the gun's own timing. Hold comes first in each test, since it yields the gun with
// its clip loaded. The trigger is then worked through held buttons or by calling fire and reload
// directly, and Frames or Seconds moves the clock. Events pile up in one shared report, so a test
// that wants a single action's events clears the report just before it.
class GunVariantsTest : public WeaponsTest {
protected:
    // The range with the gun of `id` bought and in hand, shooting mode on and its first reload over.
    template <class Gun>
    Gun* Hold(int id, float settle = 4.f) {
        // Without the base class's name this call would find the method itself and recurse without
        // end.
        return WeaponsTest::Hold<Gun>(id, settle);
    }
    static int Count(const std::string& what, const std::string& gun) {
        int n = 0;
        for (const auto& e : Events(what))
            if (e["detail"]["gun"] == gun) ++n;
        return n;
    }
};

// Every variant empties its clip with Fire held, reloads from the count by its own steps and
// fires again; the count goes down by the shots and only by them.
TEST_F(GunVariantsTest, EachVariantFiresItsClipAndReloadsFromTheCount) {
    // holdSeconds has to cover a whole clip, a reload and at least one more shot, so it depends on
    // the gun's pace and not on its clip size alone.
    struct Case {
        int id;
        const char* name;
        int clip;
        float holdSeconds;
    } cases[] = {
        {20, "Rifle", 20, 5.f},  {21, "Minigun", 50, 10.f}, {22, "Revolver", 6, 6.f},
        {23, "Shotgun", 8, 8.f}, {24, "SniperRifle", 5, 8.f}, {25, "Thumper", 2, 5.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, so each case takes the previous range
        // down and builds a fresh one. The pairs stay balanced: the framework's own TearDown
        // closes the last range.
        TearDown();
        SetUp();
        HitscanGun* gun = Hold<HitscanGun>(c.id, 5.f);
        ASSERT_NE(gun, nullptr);
        ASSERT_EQ(gun->tempAmmo(), c.clip) << "the first reload filled the clip";
        const int start = Counts()->currentBullets();
        engine::Input::SetButton("Aim", true);
        engine::Input::SetButton("Fire", true);
        Seconds(c.holdSeconds);
        engine::Input::SetButton("Fire", false);
        // Fire may be released in the middle of a reload; these seconds let it finish before
        // isreloading and canswitch are read.
        Seconds(4.f);
        const int shots = Count("shot fired", c.name);
        EXPECT_GT(shots, c.clip) << "a whole clip, a reload and more shots";
        EXPECT_GE(Count("gun reloaded", c.name), 2);
        // Loading the clip must not touch the count: 25 rifle shots lower it by 25, although two
        // fillings of the clip come to 40.
        EXPECT_EQ(Counts()->currentBullets(), start - shots);
        EXPECT_FALSE(gun->isreloading);
        EXPECT_TRUE(Rack()->canswitch);
    }
}

TEST_F(GunVariantsTest, TheRiflesMagazineIsHiddenForTheFirstHalfOfItsReload) {
    auto* gun = Hold<GenericShooter>(20);
    ASSERT_NE(gun, nullptr);
    engine::GameObject* magazine = gun->clipShell->gameObject();
    ASSERT_TRUE(magazine->activeSelf());
    gun->_tempAmmo = 5;
    gun->reload();  // 2 s
    EXPECT_FALSE(magazine->activeSelf());
    // Half of the 2 s reload is 1 s. The checks at 0.95 s and 1.05 s bracket it, and the clip must
    // jump from 5 to 20 in the same gap in which the magazine comes back.
    Seconds(0.95f);
    EXPECT_FALSE(magazine->activeSelf());
    EXPECT_EQ(gun->tempAmmo(), 5);
    Seconds(0.1f);
    EXPECT_TRUE(magazine->activeSelf());
    EXPECT_EQ(gun->tempAmmo(), 20);
}

TEST_F(GunVariantsTest, TheMinigunFiresOnlyOnceItsBarrelsSpinAt500) {
    auto* gun = Hold<minigun>(21);
    ASSERT_NE(gun, nullptr);
    // wantedspeed is the spin that climbs frame by frame, while barrelsrotatespeed holds the
    // target it climbs to.
    ASSERT_FLOAT_EQ(gun->wantedspeed, 0.f);
    const int loaded = gun->tempAmmo();
    engine::Input::SetButton("Fire", true);
    int firstShot = 0;
    for (int frame = 1; frame <= 80 && !firstShot; ++frame) {
        Frames(1);
        if (gun->tempAmmo() != loaded) firstShot = frame;
        if (frame == 1) {
            EXPECT_FLOAT_EQ(gun->barrelsrotatespeed, 600.f) << "the target spin is set at once";
        }
    }
    // After n frames the spin is 600 x (1 - (29/30)^n), which is 497 at n = 52 and 500.5 at n =
    // 53; the shot comes one frame after that.
    EXPECT_EQ(firstShot, 54) << "each frame closes 1/30 of the gap to 600";
    engine::AudioSource* motor = gun->servoAudioSource.get();
    ASSERT_NE(motor, nullptr);
    EXPECT_TRUE(motor->isPlaying());
    // Two more seconds bring the spin close to 600, from where losing 1/30 a frame takes about 220
    // frames to pass 0.35. Released at 500 it would take about 215 and miss the tolerance.
    Seconds(2.f);
    engine::Input::SetButton("Fire", false);
    int stopped = 0;
    for (int frame = 1; frame <= 300 && !stopped; ++frame) {
        Frames(1);
        if (!motor->isPlaying()) stopped = frame;
    }
    EXPECT_NEAR(stopped, 220, 1) << "the motor stops once the spin falls below 0.35";
}

TEST_F(GunVariantsTest, AimingSpinsTheMinigunUpWithoutFiring) {
    auto* gun = Hold<minigun>(21);
    ASSERT_NE(gun, nullptr);
    const int loaded = gun->tempAmmo();
    engine::Input::SetButton("Aim", true);
    Seconds(2.f);
    EXPECT_GT(gun->wantedspeed, 500.f);
    // canfire tells that the spin is high enough, not that the trigger is held.
    EXPECT_TRUE(gun->canfire);
    EXPECT_EQ(gun->tempAmmo(), loaded) << "only Fire shoots";
}

TEST_F(GunVariantsTest, TheRevolverKeepsSpentCartridgesUntilItsReloadFillsTheEmptyChambers) {
    auto* gun = Hold<revolver>(22);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->tempAmmo(), 6);
    engine::Input::SetButton("Fire", true);
    while (gun->tempAmmo() > 3) Frames(1);
    engine::Input::SetButton("Fire", false);
    Seconds(0.5f);
    // bulletactivator counts the cartridges on show, spent ones included, so it stays at 6 with
    // three rounds left.
    EXPECT_EQ(gun->bulletactivator, 6);
    for (auto* b : {&gun->bullet1, &gun->bullet2, &gun->bullet3, &gun->bullet4, &gun->bullet5, &gun->bullet6})
        EXPECT_TRUE((*b)->gameObject()->activeSelf());
    engine::Report::Clear();
    gun->reload();
    // The casings drop at 0.3 s, so 0.31 s is just past it.
    Seconds(0.31f);  // 60 % of the 0.5 s opening
    EXPECT_EQ(gun->bulletactivator, 3);
    Frames(1);
    EXPECT_TRUE(gun->bullet3->gameObject()->activeSelf());
    EXPECT_FALSE(gun->bullet1->gameObject()->activeSelf());
    EXPECT_FALSE(gun->bullet2->gameObject()->activeSelf());
    EXPECT_FALSE(gun->bullet4->gameObject()->activeSelf());
    Seconds(2.f);
    const auto casings = Events("casings ejected");
    ASSERT_EQ(casings.size(), 1u);
    EXPECT_EQ(casings[0]["detail"]["casings"], 3);
    std::vector<std::string> chambers;
    for (const auto& e : Events("chamber loading")) chambers.push_back(e["detail"]["clipName"]);
    // The chambers loaded are those of the three hidden cartridges, and the comparison also fixes
    // their order: 4, 2, 1.
    EXPECT_EQ(chambers, (std::vector<std::string>{"LoadChamber4", "LoadChamber2", "LoadChamber1"}));
    EXPECT_EQ(gun->tempAmmo(), 6);
    EXPECT_FALSE(gun->isreloading);
}

TEST_F(GunVariantsTest, TheRevolverFiresAgainOnlyWhenItsFireClipHasEnded) {
    auto* gun = Hold<revolver>(22);
    ASSERT_NE(gun, nullptr);
    engine::Input::SetButton("Fire", true);
    std::vector<int> shotFrames;
    int last = gun->tempAmmo();
    // Sixty frames hold about three shots, so the six rounds cannot run out and no reload, which
    // changes tempAmmo too, is taken for a shot.
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        if (gun->tempAmmo() != last) shotFrames.push_back(frame);
        last = gun->tempAmmo();
    }
    ASSERT_GE(shotFrames.size(), 2u);
    // 0.35 s at speed 1.1: the clip plays about 19 frames.
    for (size_t i = 1; i < shotFrames.size(); ++i) EXPECT_NEAR(shotFrames[i] - shotFrames[i - 1], 20, 1);
}

TEST_F(GunVariantsTest, TheShotgunPushesInFourShellsAtATime) {
    auto* gun = Hold<shotgun>(23);
    ASSERT_NE(gun, nullptr);
    Counts()->bulletsArrays[3] = 20;
    // One shell in a clip of eight leaves seven places, pushed in as 4 and then 3. The 20 in the
    // count exceed that, and stay 20 because shots lower the count, not loading.
    gun->_tempAmmo = 1;
    engine::Report::Clear();
    gun->reload();
    Seconds(3.f);
    std::vector<int> loads;
    for (const auto& e : Events("shells loaded")) loads.push_back(e["detail"]["loaded"]);
    EXPECT_EQ(loads, (std::vector<int>{4, 3}));
    EXPECT_EQ(gun->tempAmmo(), 8);
    EXPECT_EQ(Counts()->bulletsArrays[3], 20);
}

// The pump and the bolt follow every shot but the last, whose reload starts at once.
TEST_F(GunVariantsTest, TheLastShellAndTheLastRoundHaveNoPumpOrBoltCycle) {
    struct Case {
        int id;
        const char* name;
        const char* cycle;
    } cases[] = {{23, "Shotgun", "gun pumped"}, {24, "SniperRifle", "bolt cycled"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto* gun = Hold<HitscanGun>(c.id);
        ASSERT_NE(gun, nullptr);
        // Two rounds give both cases: the first shot leaves one and is followed by the cycle, the
        // second leaves none and goes straight to the reload.
        gun->_tempAmmo = 2;
        engine::Report::Clear();
        gun->fire();
        Seconds(1.5f);
        EXPECT_EQ(Events(c.cycle).size(), 1u);
        EXPECT_FALSE(gun->isreloading);
        gun->fire();
        EXPECT_TRUE(gun->isreloading) << "the empty clip reloads in the frame of the shot";
        Seconds(1.5f);
        // The report was not cleared between the shots, so the one event is still the first
        // shot's.
        EXPECT_EQ(Events(c.cycle).size(), 1u) << "no cycle after the last";
    }
}

TEST_F(GunVariantsTest, TheThumpersLeftBarrelFiresFirstAndItReloadsOneOrBoth) {
    auto* gun = Hold<Thumper>(25);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->tempAmmo(), 2);
    // RightBarrel tells which barrel is next: false with both loaded, true once the left has
    // fired.
    EXPECT_FALSE(gun->RightBarrel());
    gun->fire();
    EXPECT_EQ(Shooter()->currentmuzzle.get(), gun->muzzleLeft.get());
    EXPECT_TRUE(gun->RightBarrel());
    engine::Report::Clear();
    gun->reload();
    Seconds(1.2f);
    auto started = Events("reload started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["detail"]["barrels"], 1);
    EXPECT_EQ(gun->tempAmmo(), 2);
    Seconds(0.5f);
    gun->fire();
    Seconds(0.3f);
    gun->fire();
    EXPECT_EQ(Shooter()->currentmuzzle.get(), gun->muzzleRight.get());
    // started is a copy of the earlier events and has to be read again. Nobody called reload this
    // time: the shot that emptied the second barrel started it.
    started = Events("reload started");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1]["detail"]["barrels"], 2) << "an empty gun reloads both barrels";
    Seconds(2.f);
    EXPECT_EQ(gun->tempAmmo(), 2);
}

}  // namespace
