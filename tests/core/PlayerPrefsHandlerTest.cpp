/*
 * Tests for the saved player values: typed accessors over one global key store, with defaults,
 * range checks, cached levels and change events. AllKeys builds a table of keys with a reader, a
 * writer, a default and a value to write, and several tests run over it, so one row brings a key
 * into each of them. Values are read through the accessors and also straight from the store, which
 * tells a wrong value from a wrong key or a wrong stored type. The tests count on an empty store
 * at their start.
 */
#include "CoreTestSupport.hpp"

#include "core/save/PlayerPrefValueReseter.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"

#include <functional>
#include <limits>
#include <variant>
#include <vector>

using P = PlayerPrefsHandler;
using engine::PrefStore;

namespace {

// The same store the accessors use, so a test can look behind them or write past them.
PrefStore& Store() { return PrefStore::Global(); }

// One saved key: its accessor pair, its fresh default, and a value to write.
struct KeyCase {
    const char* key;
    // Values travel as double so that int, float and bool accessors fit into one table. An int or
    // a float converts to double without loss.
    std::function<double()> read;
    std::function<void(double)> write;
    // What the accessor answers while the key is absent. It doesn't have to be stored for that.
    double def;
    // Differs from the default in each row, so a writer that did nothing would be noticed.
    double written;
    // Picks the typed getter in ExpectStored. Booleans are stored as ints, so they share that
    // branch.
    enum Kind { Int, Float, Bool } kind;
};

// Macros, because each row names a different pair of static accessors, which is pasted in after
// P::. The double is cast to the type the setter takes.
#define INT_KEY(key, Get, Set, def, w) \
    KeyCase{key, [] { return double(P::Get()); }, [](double v) { P::Set(int(v)); }, def, w, KeyCase::Int}
#define FLOAT_KEY(key, Get, Set, def, w) \
    KeyCase{key, [] { return double(P::Get()); }, [](double v) { P::Set(float(v)); }, def, w, KeyCase::Float}
// Boolean rows need no numbers of their own: each starts at 0 and is written as 1.
#define BOOL_KEY(key, Get, Set) \
    KeyCase{key, [] { return double(P::Get()); }, [](double v) { P::Set(v != 0); }, 0, 1, KeyCase::Bool}

std::vector<KeyCase> AllKeys() {
    using B = BulletType;
    // The bullet rows share one accessor pair and differ only in the type. It is captured by value
    // because the stored functions outlive this call, and a reference to the parameter would
    // dangle.
    auto bullet = [](const char* key, B type, double def) {
        return KeyCase{key, [type] { return double(P::GetBackUpBullets(type)); },
                       [type](double v) { P::SetBackUpBullets(type, int(v)); }, def, 7, KeyCase::Int};
    };
    // The key strings are the names in the store, odd spelling included, and some differ from
    // their accessor. Changing one in the accessors would cut players off from values they have
    // already saved. The gun row ignores the value it is given, since unlocking can't be undone
    // through it.
    return {
        INT_KEY("currentGun", CurrentSelectedGun, SetCurrentSelectedGun, 1, 21),
        INT_KEY("Gernades", Grenades, SetGrenades, 3, 9),
        INT_KEY("HealthKits", HealthKits, SetHealthKits, 2, 8),
        BOOL_KEY("IsGunsWithZeroPriceAlreadyPurchased", IsGunsWithZeroPriceAlreadyPurchased,
                 SetIsGunsWithZeroPriceAlreadyPurchased),
        KeyCase{"GunUnlocked5", [] { return double(P::IsGunUnlocked(5)); }, [](double) { P::UnlockGunWithID(5); }, 0, 1,
                KeyCase::Bool},
        INT_KEY("currentSelectedPlayer", CurrentSelectedPlayer, SetCurrentSelectedPlayer, 1, 3),
        bullet("_5p56mm", B::_5p56mm, 100),
        bullet("_7p62mm", B::_7p62mm, 80),
        bullet("_9mm", B::_9mm, 150),
        bullet("_12Gauge", B::_12Gauge, 60),
        bullet("_RPG", B::_RPG, 10),
        bullet("_FlameThrower", B::_FlameThrower, 600),
        bullet("_MoloTV", B::_MoloTV, 10),
        bullet("_Remoter", B::_Remoter, 10),
        KeyCase{"Message4", [] { return double(P::GetMessageReadStatus(4)); },
                [](double v) { P::SetMesssageReadStatus(4, v != 0); }, 0, 1, KeyCase::Bool},
        INT_KEY("CurrentLevel", CurrentLevel, SetCurrentLevel, 0, 6),
        INT_KEY("CurrentStuntLevel", CurrentStuntLevel, SetCurrentStuntLevel, 1, 4),
        INT_KEY("CurrentRacingLevel", CurrentRacingLevel, SetCurrentRacingLevel, 1, 5),
        INT_KEY("LevelUnlocked", LevelUnlocked, SetLevelUnlocked, 1, 7),
        INT_KEY("CurrentSongIndex", CurrentSongIndex, SetCurrentSongIndex, 0, 2),
        INT_KEY("doShowAdsOnVehiclePickupToggle", ShowAdsOnVehiclePickupToggleChangedCount,
                SetShowAdsOnVehiclePickupToggleChangedCount, 0, 3),
        FLOAT_KEY("MasterVolume", MasterVolume, SetMasterVolume, 0, -5.5),
        FLOAT_KEY("VehiclesVolume", VehiclesVolume, SetVehiclesVolume, -11, -1.5),
        FLOAT_KEY("SFXVolume", SFXVolume, SetSFXVolume, 0, -2.5),
        FLOAT_KEY("EnvironmentSoundVolume", EnvironmentSoundVolume, SetEnvironmentSoundVolume, -34, -3.5),
        FLOAT_KEY("MusicVolume", MusicVolume, SetMusicVolume, -10, -4.5),
        FLOAT_KEY("FightingMusicVolume", FightingMusicVolume, SetFightingMusicVolume, -20, -6.5),
        INT_KEY("TextureQualityOverride", TextureQualityOverride, SetTextureQualityOverride, -1, 2),
        INT_KEY("MasterQualitySettingsOverride", MasterQualitySettingsOverride, SetMasterQualitySettingsOverride, -1,
                3),
        INT_KEY("MasterPostProcessingOverride", MasterPostProcessingOverride, SetMasterPostProcessingOverride, -1, 1),
        INT_KEY("ScreenResolutionOverride", ScreenResolutionOverride, SetScreenResolutionOverride, -1, 0),
        BOOL_KEY("IsOpenInventoryFeatureUnLocked", IsOpenInventoryFeatureUnLocked, SetIsOpenInventoryFeatureUnLocked),
        BOOL_KEY("IsMobileFeatureUnLocked", IsMobileFeatureUnLocked, SetIsMobileFeatureUnLocked),
        BOOL_KEY("IsMapFeatureUnLocked", IsMapFeatureUnLocked, SetIsMapFeatureUnLocked),
        BOOL_KEY("IsFlyingFeatureUnLocked", IsFlyingFeatureUnLocked, SetIsFlyingFeatureUnLocked),
        BOOL_KEY("IsRopeThrowFeatureUnLocked", IsRopeThrowFeatureUnLocked, SetIsRopeThrowFeatureUnLocked),
        INT_KEY("PostProcessingSettings", CurrentPostProcessingSettings, SetCurrentPostProcessingSettings, 0, 2),
        INT_KEY("CurrentQualitySettings", CurrentQualitySettings, SetCurrentQualitySettings, 0, 1),
        INT_KEY("CurrentScriptQualitySettings", CurrentScriptQualitySettings, SetCurrentScriptQualitySettings, 0, 3),
    };
}

// The key holds `v` with the stored type of its kind (another type would read as the default).
void ExpectStored(const KeyCase& c, double v) {
    // The fallback 12345 is written by no row, so an absent key or one stored with the other type
    // can't pass by chance.
    if (c.kind == KeyCase::Float) {
        EXPECT_FLOAT_EQ(Store().GetFloat(c.key, 12345.f), float(v));
    } else {
        EXPECT_EQ(Store().GetInt(c.key, 12345), int(v));
    }
}

}  // namespace

class PlayerPrefsHandlerTest : public CoreTest {};

TEST_F(PlayerPrefsHandlerTest, FreshStoreReadsEveryDefaultAndWritesTheKeyWithItsType) {
    auto keys = AllKeys();
    // This loop finishes before anything is written, so each default is read from a store no row
    // has changed. The key is looked for before the read, so it is known to be absent when the
    // default is given.
    for (const auto& c : keys) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(Store().HasKey(c.key));
        EXPECT_DOUBLE_EQ(c.read(), c.def);
    }
    for (const auto& c : keys) {
        SCOPED_TRACE(c.key);
        c.write(c.written);
        EXPECT_DOUBLE_EQ(c.read(), c.written);
        ExpectStored(c, c.written);
    }
}

TEST_F(PlayerPrefsHandlerTest, WritesSurviveARestartOfTheStore) {
    auto keys = AllKeys();
    for (const auto& c : keys) c.write(c.written);
    RestartStore();
    // Reading in a second loop also catches two rows that use one key with different values,
    // because the later write would have replaced the earlier.
    for (const auto& c : keys) {
        SCOPED_TRACE(c.key);
        EXPECT_DOUBLE_EQ(c.read(), c.written);
    }
}

TEST_F(PlayerPrefsHandlerTest, BooleansAreZeroAndOneAndAnyNonZeroReadsTrue) {
    for (const auto& c : AllKeys()) {
        if (c.kind != KeyCase::Bool) continue;
        SCOPED_TRACE(c.key);
        c.write(1);
        // The fallback -7 is neither 0 nor 1, so a missing key can't pass for a stored boolean.
        EXPECT_EQ(Store().GetInt(c.key, -7), 1);
        if (std::string(c.key) != "GunUnlocked5") {  // unlocking only ever writes true
            c.write(0);
            EXPECT_EQ(Store().GetInt(c.key, -7), 0);
            EXPECT_EQ(c.read(), 0);
        }
        // Written past the accessor. Since 2, -1 and 1000 read as true, the reader has to compare
        // with 0 and not with 1.
        for (int raw : {2, -1, 1000}) {
            Store().SetInt(c.key, raw);
            EXPECT_EQ(c.read(), 1) << raw;
        }
    }
    P::SetBool("Flag", true);
    EXPECT_TRUE(P::GetBool("Flag"));
    P::SetBool("Flag", false);
    EXPECT_FALSE(P::GetBool("Flag"));
    EXPECT_FALSE(P::GetBool("Absent"));
}

TEST_F(PlayerPrefsHandlerTest, GunChangeEventOnlyOnAChange) {
    int raised = 0;
    // The event is static and the lambda refers to a local counter, so it has to be removed again
    // before the test returns.
    auto id = P::OnCurrentGunChangedCallBack.AddListener([&] { ++raised; });
    P::SetCurrentSelectedGun(1);  // the fresh value
    EXPECT_EQ(raised, 0);
    // Choosing the gun that is already the default writes nothing, so the absent key goes on
    // meaning "default".
    EXPECT_FALSE(Store().HasKey("currentGun"));
    P::SetCurrentSelectedGun(20);
    EXPECT_EQ(raised, 1);
    P::SetCurrentSelectedGun(20);
    EXPECT_EQ(raised, 1);

    // First read of a slot seeds its default and makes it the gun in hand.
    raised = 0;
    // This getter is more than a read: with no gun saved for the slot it stores 18, puts it in
    // place of the current 20 and raises the event. The second call finds the 18 and raises
    // nothing.
    EXPECT_EQ(P::GetCurrentSelectedGun(GunTypeInSelection::TwoHanded), 18);
    EXPECT_EQ(P::CurrentSelectedGun(), 18);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(P::GetCurrentSelectedGun(GunTypeInSelection::TwoHanded), 18);
    EXPECT_EQ(raised, 1);
    // Slots outside 0..3 seed nothing.
    EXPECT_EQ(P::GetCurrentSelectedGun(4), 0);
    // Slots outside the range answer 0 and leave the gun in hand alone, so the count of events
    // stays at 1.
    EXPECT_EQ(P::GetCurrentSelectedGun(-1), 0);
    EXPECT_FALSE(Store().HasKey("currentGun4"));
    EXPECT_EQ(raised, 1);
    P::OnCurrentGunChangedCallBack.RemoveListener(id);
}

TEST_F(PlayerPrefsHandlerTest, BulletsOutsideTheTableReadZeroWriteNothingAndStillRaise) {
    int raised = 0;
    auto id = P::onBulletsUpdateInDataBase.AddListener([&] { ++raised; });
    // Past the table, below zero and far out: each has to be refused before it is used as an
    // index.
    for (int type : {8, -1, 1 << 20}) {
        SCOPED_TRACE(type);
        auto t = static_cast<BulletType>(type);
        EXPECT_EQ(P::GetBackUpBullets(t), 0);
        int before = raised;
        P::SetBackUpBullets(t, 50);
        P::IncreaseBackUpBullets(t, 5);
        // Setting and increasing raise once each although nothing was stored, so a listener should
        // read the count again and not assume that it changed.
        EXPECT_EQ(raised, before + 2);
        EXPECT_EQ(P::GetBackUpBullets(t), 0);
        EXPECT_EQ(P::BulletKey(t), nullptr);
    }
    // Nothing at all was written for the bad types.
    for (int i = 0; i < kBulletTypeCount; ++i) EXPECT_FALSE(Store().HasKey(P::BulletKey(BulletType(i))));

    raised = 0;
    // Starts from the default of 10 with no key stored, so 10 + 5 = 15 is written. One increase
    // raises one event, not one for each step inside it.
    P::IncreaseBackUpBullets(BulletType::_RPG, 5);
    EXPECT_EQ(P::GetBackUpBullets(BulletType::_RPG), 15);
    EXPECT_EQ(Store().GetInt("_RPG"), 15);
    EXPECT_EQ(raised, 1);
    P::onBulletsUpdateInDataBase.RemoveListener(id);
}

TEST_F(PlayerPrefsHandlerTest, LevelCachesIgnoreOtherWritersUntilSetOrCleared) {
    // These first reads fill the caches. The store is then changed behind them, and the accessors
    // go on giving the cached 0 and 1.
    EXPECT_EQ(P::CurrentLevel(), 0);
    EXPECT_EQ(P::CurrentStuntLevel(), 1);
    Store().SetInt("CurrentLevel", 9);
    Store().SetInt("CurrentStuntLevel", 9);
    EXPECT_EQ(P::CurrentLevel(), 0);
    EXPECT_EQ(P::CurrentStuntLevel(), 1);
    // The setter updates cache and store together, replacing the 9 that was written past it.
    P::SetCurrentLevel(3);
    EXPECT_EQ(P::CurrentLevel(), 3);
    EXPECT_EQ(Store().GetInt("CurrentLevel"), 3);
    // After this the next read goes to the store again, where the stunt level is still 9. Code
    // that writes these keys directly needs this call before its values are seen.
    P::ClearLevelCaches();
    EXPECT_EQ(P::CurrentStuntLevel(), 9);
}

TEST_F(PlayerPrefsHandlerTest, VolumesBackToDefaultAndFirstRunInitialisers) {
    P::SetVehiclesVolume(-2);
    P::SetMusicVolume(-3);
    P::SetVolumesToDefault();
    EXPECT_FLOAT_EQ(P::VehiclesVolume(), -11);
    EXPECT_FLOAT_EQ(P::MusicVolume(), -10);
    // The default returns because the key is absent, not because -10 was written.
    EXPECT_FALSE(Store().HasKey("MusicVolume"));

    P::InitializeCurrentQualitySettings(2);
    P::InitializeCurrentQualitySettings(5);  // only the first run writes
    EXPECT_EQ(P::CurrentQualitySettings(), 2);
    // A value chosen through the setter counts as initialised, so the call below finds the key and
    // leaves the 1 alone.
    P::SetCurrentScriptQualitySettings(1);
    P::InitializeCurrentScriptQualitySettings(4);
    EXPECT_EQ(P::CurrentScriptQualitySettings(), 1);
    P::InitializePostProcessingSettings(3);
    EXPECT_EQ(P::CurrentPostProcessingSettings(), 3);
}

TEST_F(PlayerPrefsHandlerTest, NativeResolutionIsRecordedOnce) {
    ASSERT_TRUE(engine::Screen::SetResolution(1280, 720));
    // The first read records the size the screen has now and sets the flag. With the flag set, the
    // change to 800 by 600 below no longer matters.
    EXPECT_EQ(P::ScreenWidth(), 1280);
    EXPECT_EQ(Store().GetInt("IsResSetted"), 1);
    ASSERT_TRUE(engine::Screen::SetResolution(800, 600));
    EXPECT_EQ(P::ScreenWidth(), 1280);
    // The height is asked for only after the change and is still 720, so the first read of the
    // width must have recorded both sides together.
    EXPECT_EQ(P::ScreenHeight(), 720);
    // The resolution is shared by the process, so it goes back to the default for the tests that
    // follow.
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

TEST_F(PlayerPrefsHandlerTest, SavedIndicesAreRangeCheckedBeforeUse) {
    // With a count of 3 the indices 0 to 2 pass. 3 is the first one outside and gives the fallback
    // 1, as do -1 and the very large number.
    struct Case {
        int stored;
        int expected;
    } cases[] = {{2, 2}, {0, 0}, {3, 1}, {-1, 1}, {1 << 30, 1}};
    for (const auto& c : cases) {
        Store().SetInt("PostProcessingSettings", c.stored);
        EXPECT_EQ(P::GetSavedIndex("PostProcessingSettings", 0, 3, 1), c.expected) << c.stored;
    }
    // With a count of 0 even index 0 is out of range. The caller gets its own fallback, here -1,
    // and has to check for it before indexing.
    EXPECT_EQ(P::GetSavedIndex("Absent", 0, 0, -1), -1);  // nothing to index at all

    // Numbers over a range; the stored value stays as it was.
    const int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    // Both bounds are allowed values: in 1 to the highest int, 1 and the highest pass and 0 gives
    // the fallback 7. The lowest int is included because subtracting a lower bound of 1 from it
    // would overflow.
    struct Range {
        int stored, lo, hi, expected;
    } ranges[] = {{1, 1, highest, 1}, {highest, 1, highest, highest}, {0, 1, highest, 7}, {lowest, 1, highest, 7},
                  {lowest, lowest, -1, lowest}, {5, -3, 4, 7}};
    for (const auto& c : ranges) {
        Store().SetInt("LevelUnlocked", c.stored);
        EXPECT_EQ(P::GetSavedNumber("LevelUnlocked", 1, c.lo, c.hi, 7), c.expected) << c.stored;
        EXPECT_EQ(Store().GetInt("LevelUnlocked"), c.stored);
    }
    Store().SetInt("LevelUnlocked", lowest);
    // The accessor has a check of its own and answers its default for a level that can't exist.
    EXPECT_EQ(P::LevelUnlocked(), 1);
    // A native size no screen has reads as the screen's own.
    Store().SetInt("IsResSetted", 1);
    // The flag says a size was recorded, so the stored sides are looked at. A negative width and a
    // height of 0 are both refused.
    Store().SetInt("width", lowest);
    Store().SetInt("height", 0);
    EXPECT_EQ(P::ScreenWidth(), engine::Screen::width());
    EXPECT_EQ(P::ScreenHeight(), engine::Screen::height());
}

TEST_F(PlayerPrefsHandlerTest, ReseterDeletesItsKeyWhenEnabled) {
    // Different from the default of 3, so the deletion can be seen.
    P::SetGrenades(0);
    auto* go = engine::GameObject::Create("reset");
    // Inactive before the component is added, so the key can be set first and the deletion waits
    // until the object is enabled.
    go->SetActive(false);
    go->AddComponent<PlayerPrefValueReseter>()->playerPrefsKeyToReset = "Gernades";
    // Adding the component and naming the key have deleted nothing yet.
    EXPECT_EQ(P::Grenades(), 0);
    go->SetActive(true);
    EXPECT_EQ(P::Grenades(), 3);
}
