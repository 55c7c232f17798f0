// The OpenAL device boundary: sound files decode, and on OpenAL Soft's silent "null" output
// voices start, end, loop and stop by id without touching each other.
#include "engine/Assets.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioDevice.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace engine;

namespace {

const std::string kFixtures = std::string(SKYLINE_FIXTURES_DIR "/audio/");

TEST(AudioDeviceDecode, WavAndOggDecodeAndBadFilesSayWhy) {
    AudioDevice::Pcm pcm;
    std::string error;
    ASSERT_TRUE(AudioDevice::DecodeFile(kFixtures + "Chime.ogg", pcm, error)) << error;
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.sampleRate, 22050);
    EXPECT_NEAR(pcm.samples.size() / 22050.0, 0.8, 0.05);

    struct Case {
        const char* file;
    } bad[] = {{"Broken.ogg"}, {"NoSuchFile.wav"}, {"NoSuchFile.ogg"}, {"Chime.mp3"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.file);
        error.clear();
        EXPECT_FALSE(AudioDevice::DecodeFile(kFixtures + c.file, pcm, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(pcm.samples.empty());
    }
}

// Every name of the shipped sound list has a clip file that decodes, no longer than the clip.
TEST(AudioDeviceDecode, EveryShippedSoundHasAPlayableFile) {
    Log::SetQuiet(true);
    Assets::SetRoot(SKYLINE_ASSETS_DIR);
    AudioClips::Clear();
    const auto* list = Assets::LoadData<SoundList>("SoundList");
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->sounds.empty());
    for (const AudioClip& clip : list->sounds) {
        SCOPED_TRACE(clip.name);
        ASSERT_FALSE(clip.file.empty());
        AudioDevice::Pcm pcm;
        std::string error;
        ASSERT_TRUE(AudioDevice::DecodeFile(std::string(SKYLINE_ASSETS_DIR "/") + clip.file, pcm, error)) << error;
        double seconds = double(pcm.samples.size()) / (pcm.channels * pcm.sampleRate);
        EXPECT_GT(seconds, 0.04);
        EXPECT_LE(seconds, clip.length + 0.01);
    }
    Log::SetQuiet(false);
}

class AudioDeviceNull : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
        Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR));
        setenv("ALSOFT_DRIVERS", "null", 1);
        ASSERT_TRUE(AudioDevice::Open()) << "OpenAL Soft's null output";
    }
    void TearDown() override {
        AudioDevice::Close();
        EXPECT_FALSE(AudioDevice::IsOpen());
        Assets::SetRoot(SKYLINE_ASSETS_DIR);
        Log::SetQuiet(false);
    }
    // Waits (bounded) for a voice to end on the device's own clock.
    static bool EndsWithin(int voice, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (AudioDevice::IsSounding(voice)) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

TEST_F(AudioDeviceNull, VoicesPlayStopAndStaleIdsTouchNothing) {
    auto chime = AudioClip::Create("Chime", 0.8f, "audio/Chime.ogg");
    int a = AudioDevice::Play(*chime, false, 1.f);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(AudioDevice::IsSounding(a));
    AudioDevice::Update(a, 0.5f, 1.5f, {10, 0, 5}, true);
    AudioDevice::Pause(a);
    EXPECT_FALSE(AudioDevice::IsSounding(a));
    AudioDevice::Resume(a);
    EXPECT_TRUE(AudioDevice::IsSounding(a));
    AudioDevice::Stop(a);
    EXPECT_FALSE(AudioDevice::IsSounding(a));

    // The next voice may reuse the slot; the old id must not stop it.
    int b = AudioDevice::Play(*chime, true, 1.f);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    AudioDevice::Stop(a);
    AudioDevice::Pause(a);
    EXPECT_TRUE(AudioDevice::IsSounding(b));
    AudioDevice::Stop(b);

    // Bad files and empty clips give no voice, with one warning.
    int before = Log::WarningCount();
    auto broken = AudioClip::Create("Broken", 1.f, "audio/Broken.ogg");
    EXPECT_EQ(AudioDevice::Play(*broken, false, 1.f), -1);
    EXPECT_EQ(AudioDevice::Play(*broken, false, 1.f), -1);
    EXPECT_EQ(Log::WarningCount(), before + 1);
    EXPECT_EQ(AudioDevice::Play(*AudioClip::Create("Silent", 1.f), false, 1.f), -1);
    auto outside = AudioClip::Create("Outside", 1.f, "../secret.wav");
    EXPECT_EQ(AudioDevice::Play(*outside, false, 1.f), -1);
}

TEST_F(AudioDeviceNull, AClipLongerThanItsFileRepeatsTheFileUntilStopped) {
    // The file lasts 0.8 s: a clip of that length ends on its own; a 30 s clip keeps the file going.
    auto once = AudioClip::Create("Once", 0.8f, "audio/Chime.ogg");
    auto longer = AudioClip::Create("Longer", 30.f, "audio/Chime.ogg");
    int a = AudioDevice::Play(*once, false, 1.f);
    int b = AudioDevice::Play(*longer, false, 1.f);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(EndsWithin(a, 10.0)) << "a file played once ends";
    EXPECT_TRUE(AudioDevice::IsSounding(b));
    AudioDevice::Stop(b);
    EXPECT_FALSE(AudioDevice::IsSounding(b));
}

}  // namespace
