// The device tier: the memory thresholds, the settings seeded on a first run and kept after,
// the frame rate and resolution of each tier, the device-memory query and the update intervals.
#include "core/save/PlayerPrefsHandler.hpp"
#include "core/settings/DeltaTimerPerformanceHandler.hpp"
#include "core/settings/HardCoreSystemSettingsController.hpp"
#include "engine/Device.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Runtime.hpp"
#include "engine/Screen.hpp"
#include "engine/render/FrameRate.hpp"
#include "engine/render/QualitySettings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace {

// Starts the settings controller in an empty runtime, with a temporary preference file and a
// stated memory size in place of the machine's own. Device() writes the inputs first, then
// Launch() creates the controller and runs it, and the tests read the outcome from the screen, the
// quality level, the frame rate and the saved preferences. All of these are shared by the whole
// process, so SetUp and TearDown put them back around each test. Threshold lookup and interval
// assets are checked directly, without a launch.
class DeviceTierTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        // The process id in the name keeps test processes running side by side from sharing a
        // file.
        path_ = std::filesystem::temp_directory_path() / ("skyline-tier-" + std::to_string(::getpid()) + ".sqlite");
        std::filesystem::remove(path_);
        ASSERT_TRUE(engine::PrefStore::Global().Open(path_.string()));
    }
    void TearDown() override {
        engine::Device::SetStatedMemorySize(0);
        engine::Runtime::Get().Reset();
        engine::PrefStore::Global().Close();
        engine::PrefStore::Global().DeleteAll();
        std::filesystem::remove(path_);
        engine::Application::targetFrameRate = -1;
    }
    // A device of `megabytes` whose screen was first seen at w x h.
    static void Device(int megabytes, int w, int h) {
        engine::Device::SetStatedMemorySize(megabytes);
        engine::PrefStore& s = engine::PrefStore::Global();
        // With the flag set, the saved width and height stand for the native size, so the expected
        // resolutions follow from the case and not from the machine's screen.
        s.SetInt("IsResSetted", 1);
        s.SetInt("width", w);
        s.SetInt("height", h);
    }
    static HardCoreSystemSettingsController* Launch() {
        auto* c = engine::GameObject::Create("Settings")->AddComponent<HardCoreSystemSettingsController>();
        engine::Runtime::Get().RunFrames(1);
        return c;
    }
    std::filesystem::path path_;
};

TEST_F(DeviceTierTest, MemoryThresholdsPickTheTier) {
    // The values sit on the edges of the ranges: 2100 is still _2GB and 2101 is already _3GB, and
    // 3149/3150, 4149/4150 and 8399/8400 meet in the same way.
    struct Case {
        int mb;
        RamType tier;
    } cases[] = {{1024, RamType::_2GB}, {2100, RamType::_2GB}, {2101, RamType::_3GB}, {3149, RamType::_3GB},
                 {3150, RamType::_4GB}, {4149, RamType::_4GB}, {4150, RamType::_6GB}, {6200, RamType::_8GB},
                 {8399, RamType::_8GB}, {8400, RamType::_12GB}, {65536, RamType::_12GB}};
    for (const Case& c : cases) EXPECT_EQ(HardCoreSystemSettingsController::RamTypeFor(c.mb), c.tier) << c.mb;
}

TEST_F(DeviceTierTest, EachTierSetsItsResolutionFrameRateAndSettings) {
    // At 2048 MB both sides shrink, 2340 x 0.7 = 1638 and 1080 x 0.7 = 756. At 3072 MB the height
    // becomes 720 and the width keeps the ratio, 2400 x 720 / 1080 = 1600. From 6144 MB up the
    // saved width of 2400 is not applied.
    struct Case {
        int mb, nativeW, nativeH, w, h, fps, post, quality, script;
    } cases[] = {
        {2048, 2340, 1080, 1638, 756, 30, 0, 0, 0},   // 70 percent
        {3072, 2400, 1080, 1600, 720, 30, 1, 1, 0},   // 720 high
        {4096, 2400, 1080, 1600, 720, 30, 2, 1, 0},
        {6144, 2400, 1080, 1920, 1080, 60, 3, 2, 1},  // unchanged
        {8192, 2400, 1080, 1920, 1080, 60, 3, 2, 2},
        {12288, 2400, 1080, 1920, 1080, 60, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mb);
        // The fixture is rebuilt by hand because a saved quality outlives a launch: without a new
        // store the second case would keep the settings seeded by the first.
        TearDown();
        SetUp();
        Device(c.mb, c.nativeW, c.nativeH);
        Launch();
        EXPECT_EQ(engine::Screen::width(), c.w);
        EXPECT_EQ(engine::Screen::height(), c.h);
        EXPECT_EQ(engine::Application::targetFrameRate, c.fps);
        EXPECT_EQ(PlayerPrefsHandler::CurrentPostProcessingSettings(), c.post);
        EXPECT_EQ(PlayerPrefsHandler::CurrentQualitySettings(), c.quality);
        EXPECT_EQ(PlayerPrefsHandler::CurrentScriptQualitySettings(), c.script);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.quality);
        EXPECT_EQ(PlayerPrefsHandler::MobileRam(), c.mb);
    }
}

TEST_F(DeviceTierTest, ALaterLaunchKeepsThePlayersQualityAndTakesTheFrameRateFromTheTier) {
    Device(12288, 1920, 1080);
    Launch();
    PlayerPrefsHandler::SetCurrentQualitySettings(1);
    // Dropping the objects but not the store stands for closing and reopening the game. The frame
    // rate is cleared too, so the 60 below can come only from the second launch.
    engine::Runtime::Get().Reset();
    engine::Application::targetFrameRate = -1;
    Launch();
    EXPECT_EQ(PlayerPrefsHandler::CurrentQualitySettings(), 1);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
}

TEST_F(DeviceTierTest, TheMeasuredMemoryIsSavedOnceAndKept) {
    const int measured = engine::Device::SystemMemorySize();
    EXPECT_GT(measured, 0) << "the machine's memory is read from the system";
    EXPECT_EQ(PlayerPrefsHandler::MobileRam(), measured);
    engine::PrefStore::Global().SetInt("MobileRam", 3000);
    EXPECT_EQ(PlayerPrefsHandler::MobileRam(), 3000) << "never measured again";
    // Zero and negative sizes count as not saved: the memory is measured again and written back
    // over the damaged value.
    for (int damaged : {0, -4096, std::numeric_limits<int>::min()}) {
        engine::PrefStore::Global().SetInt("MobileRam", damaged);
        EXPECT_EQ(PlayerPrefsHandler::MobileRam(), measured) << "no device has " << damaged << " MB";
        EXPECT_EQ(engine::PrefStore::Global().GetInt("MobileRam", 0), measured);
    }
    engine::Device::SetStatedMemorySize(12288);
    EXPECT_EQ(engine::Device::SystemMemorySize(), 12288);
    EXPECT_EQ(PlayerPrefsHandler::MobileRam(), 12288) << "a stated device replaces the saved size";
    EXPECT_EQ(engine::PrefStore::Global().GetInt("MobileRam", 0), 12288);
}

TEST_F(DeviceTierTest, TheIntervalsComeFromTheAssetOfTheCurrentTier) {
    auto* handler = engine::GameObject::Create("Intervals")->AddComponent<DeltaTimerPerformanceHandler>();
    // The handler keeps pointers to these assets. Being static, they outlive the test body and are
    // still there when TearDown destroys the handler.
    static DeltaTimerPerformanceMode_DC tiers[4];
    for (int i = 0; i < 4; ++i) {
        tiers[i].CreateAIDeltaTime = 1.f + i;
        handler->currentQuality.push_back({"Tier" + std::to_string(i), &tiers[i]});
    }
    handler->SetQualitySetting(3);
    EXPECT_FLOAT_EQ(handler->CreateAIDeltaTime(), 4.f);
    // Index 7 lies past the four assets. The value drops from 4 to 1, so the asset found before is
    // not kept in use.
    handler->SetQualitySetting(7);
    EXPECT_FLOAT_EQ(handler->CreateAIDeltaTime(), 1.f) << "a tier without an asset reads the defaults";
    EXPECT_FLOAT_EQ(handler->AIVehicleDeltaTime(), 0.05f);
}

}  // namespace
