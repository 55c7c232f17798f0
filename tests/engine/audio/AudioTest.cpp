/*
 * Checks sound playback, volume mixing and clip lookup with no audio device open, so a sound's end
 * comes from game time and not from hardware. The fixture resets the runtime around every test,
 * and its helpers create a source on a new object and step whole frames. Timing tests stop a frame
 * or two short of the computed end, check that the sound still plays, then step just past it.
 * Volume tests read the effective gain directly instead of listening to output. The last test
 * points the asset root at a temporary folder and puts the old root back at the end.
 */
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/Json.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Log::ResetCounts();
        Runtime::Get().Reset();
        ASSERT_FALSE(AudioDevice::IsOpen()) << "tests run without a device";
    }
    // Clips and mixers are cleared separately from the runtime: a mixer outlives Reset, which
    // merely returns its parameters to their data values, so without this a mixer created in one
    // test would still be there in the next.
    void TearDown() override {
        Runtime::Get().Reset();
        AudioClips::Clear();
        AudioMixer::ClearAll();
        Log::SetQuiet(false);
    }
    static void Frames(int n) { Runtime::Get().RunFrames(n); }
    // Without an argument the source has no clip, which is how the refusal to play is tested.
    static AudioSource* Source(AudioClipPtr clip = nullptr) {
        auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
};

}  // namespace

TEST_F(AudioTest, AClipEndsAfterItsLengthOverThePitchInGameTime) {
    struct Case {
        float length, pitch;
        int endFrame;  // 60 frames a second
    };
    // The end frame is length / pitch * 60: 2 s at pitch 4 lasts 0.5 s, which is 30 frames.
    const Case cases[] = {{1.f, 1.f, 60}, {1.f, 2.f, 30}, {0.5f, 0.5f, 60}, {2.f, 4.f, 30}};
    for (const Case& c : cases) {
        AudioSource* s = Source(AudioClip::Create("Horn", c.length));
        s->pitch = c.pitch;
        s->Play();
        // Stopping two frames early and then stepping three lands one frame past the end, so
        // rounding in the summed frame times can't flip the result.
        Frames(c.endFrame - 2);
        EXPECT_TRUE(s->isPlaying()) << "length " << c.length << " pitch " << c.pitch;
        // time() counts seconds within the clip, not elapsed seconds: at pitch 2, 28 frames are
        // 0.467 s of game time but 0.933 s of clip.
        EXPECT_NEAR(s->time(), (c.endFrame - 2) / 60.f * c.pitch, 1e-3f);
        Frames(3);
        EXPECT_FALSE(s->isPlaying()) << "length " << c.length << " pitch " << c.pitch;
        EXPECT_FLOAT_EQ(s->time(), 0.f);
        Runtime::Get().Reset();
    }
}

TEST_F(AudioTest, OneShotsEndOnTheirOwnTimeAndLeaveTheClipAlone) {
    AudioSource* s = Source(AudioClip::Create("Engine", 10.f));
    s->PlayOneShot(AudioClip::Create("Click", 0.25f), 0.5f);
    EXPECT_TRUE(s->isPlaying()) << "a one-shot counts as playing";
    EXPECT_EQ(s->oneShotCount(), 1);
    // The click lasts 0.25 s, or 15 frames, so it is alive after 14 and gone after 16.
    Frames(14);
    EXPECT_TRUE(s->isPlaying());
    Frames(2);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotCount(), 0);

    s->Play();
    s->PlayOneShot(AudioClip::Create("Click", 0.25f));
    Frames(20);
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_TRUE(s->isPlaying()) << "the clip plays on";
    s->PlayOneShot(nullptr);  // reported, nothing added
    EXPECT_EQ(s->oneShotCount(), 0);
    s->PlayOneShot(AudioClip::Create("Click", 5.f));
    s->Stop();
    EXPECT_FALSE(s->isPlaying()) << "Stop ends the one-shots too";
    EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(AudioTest, PauseKeepsTimeAndTimeScaleZeroHoldsTheClock) {
    AudioSource* s = Source(AudioClip::Create("Song", 1.f));
    s->Play();
    Frames(15);
    float at = s->time();
    EXPECT_NEAR(at, 0.25f, 1e-3f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    // Two seconds of frames, twice the clip's length, would end the sound if a paused source still
    // advanced.
    Frames(120);
    EXPECT_FLOAT_EQ(s->time(), at);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    // With the 15 frames before the pause this makes 59 of 60; the next two pass the end.
    Frames(44);
    EXPECT_TRUE(s->isPlaying());
    Frames(2);
    EXPECT_FALSE(s->isPlaying()) << "ends after the rest of its length";

    s->Play();
    Frames(6);
    Time::SetTimeScale(0);
    at = s->time();
    Frames(120);
    EXPECT_FLOAT_EQ(s->time(), at) << "game time stopped, the sound holds";
    EXPECT_TRUE(s->isPlaying());
    // The scale must be back at 1 before the loop check, or the following 90 frames would not move
    // the clip.
    Time::SetTimeScale(1);

    s->loop = true;
    // Play on a source already 0.1 s in starts over: 90 frames are 1.5 s, one full pass plus 0.5
    // s. Going on from the old position would give 0.6.
    s->Play();
    Frames(90);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
}

TEST_F(AudioTest, DelayedPlayAndPlayWithoutAClip) {
    AudioSource* s = Source(AudioClip::Create("Bell", 0.5f));
    s->PlayDelayed(0.5f);
    EXPECT_TRUE(s->isPlaying());
    // The delay takes 30 frames and the clip another 30. The source counts as playing during the
    // wait while its time stays at 0, and the end falls at frame 60, between the checks at 59 and
    // 61.
    Frames(30);
    EXPECT_NEAR(s->time(), 0.f, 1e-3f);
    Frames(29);
    EXPECT_TRUE(s->isPlaying());
    Frames(2);
    EXPECT_FALSE(s->isPlaying());

    AudioSource* mute = Source();
    int warnings = Log::WarningCount();
    mute->Play();
    EXPECT_FALSE(mute->isPlaying());
    EXPECT_GT(Log::WarningCount(), warnings);
}

TEST_F(AudioTest, MixerParametersAreDecibelsClampedAndScaleTheGroupChain) {
    AudioMixerAsset data;
    data.groups = {{}, {}, {}};
    data.groups[0].name = "Master";
    data.groups[1].name = "SFX";
    data.groups[1].parent = "Master";
    data.groups[2].name = "Music";
    data.groups[2].parent = "Master";
    data.parameters = {{}, {}, {}};
    data.parameters[0].name = "MasterVolume";
    data.parameters[0].group = "Master";
    data.parameters[1].name = "SFXVolume";
    data.parameters[1].group = "SFX";
    data.parameters[2].name = "MusicVolume";
    data.parameters[2].group = "Music";
    data.parameters[2].value = -10;
    AudioMixer* mixer = AudioMixer::Create("MainMixer", data);

    float db = 1;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, -10.f);
    struct Case {
        float set, read;
    };
    // Values are held to the range -80 to 20 dB, and reading returns the clamped value, not the
    // one passed in.
    for (Case c : {Case{-20.f, -20.f}, Case{100.f, 20.f}, Case{-200.f, -80.f}, Case{0.f, 0.f}}) {
        EXPECT_TRUE(mixer->SetFloat("SFXVolume", c.set));
        ASSERT_TRUE(mixer->GetFloat("SFXVolume", db));
        EXPECT_FLOAT_EQ(db, c.read) << "set " << c.set;
    }
    EXPECT_FALSE(mixer->SetFloat("NoSuchVolume", 0));
    EXPECT_FALSE(mixer->GetFloat("NoSuchVolume", db));
    // NaN can't be clamped by comparison, so it is refused like an unknown name.
    EXPECT_FALSE(mixer->SetFloat("SFXVolume", NAN));

    // Gains multiply down the tree: -20 dB on SFX under -6 dB on Master.
    mixer->SetFloat("SFXVolume", -20);
    // A gain is 10^(dB/20), so -20 dB gives 0.1 and -6 dB about 0.501, together about 0.0501.
    mixer->SetFloat("MasterVolume", -6);
    AudioMixerGroup* sfx = AudioMixer::FindGroupByPath("MainMixer/SFX");
    ASSERT_TRUE(sfx);
    EXPECT_EQ(sfx->parent, mixer->FindGroup("Master"));
    EXPECT_NEAR(sfx->Gain(), 0.1f * std::pow(10.f, -6.f / 20.f), 1e-5f);
    AudioSource* s = Source(AudioClip::Create("Shot", 1));
    s->volume = 0.5f;
    s->outputAudioMixerGroup = sfx;
    EXPECT_NEAR(s->EffectiveVolume(), 0.5f * sfx->Gain(), 1e-6f);
    // The plain formula would give 0.0001 for this group, so the exact zero shows that the bottom
    // of the range is treated as silence.
    mixer->SetFloat("SFXVolume", -80);
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 0.f) << "-80 dB is silence";
    // SFX and Music match through their parent, as their own names don't contain the word.
    EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 3u);

    Runtime::Get().Reset();  // values back to the data
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", db));
    EXPECT_FLOAT_EQ(db, 0.f);
}

TEST_F(AudioTest, PositionalSoundsFadeWithDistanceToTheListener) {
    GameObject* ears = GameObject::Create("Ears");
    ears->AddComponent<AudioListener>();
    AudioSource* s = Source(AudioClip::Create("Siren", 5));
    s->spatialBlend = 1;
    s->minDistance = 4;
    s->maxDistance = 100;
    struct Case {
        AudioRolloffMode mode;
        float distance, gain;
    };
    // Logarithmic gain is minDistance / distance, so 4 / 8 = 0.5; past maxDistance it stops
    // falling, hence 4 / 100 = 0.04 at 400. Linear gain runs from 1 at 4 to 0 at 100: (100 - 52) /
    // 96 = 0.5.
    const Case cases[] = {{AudioRolloffMode::Logarithmic, 2, 1.f},  {AudioRolloffMode::Logarithmic, 8, 0.5f},
                          {AudioRolloffMode::Logarithmic, 400, 0.04f}, {AudioRolloffMode::Linear, 4, 1.f},
                          {AudioRolloffMode::Linear, 52, 0.5f},       {AudioRolloffMode::Linear, 150, 0.f}};
    for (const Case& c : cases) {
        s->rolloffMode = c.mode;
        s->transform()->SetPosition({c.distance, 0, 0});
        EXPECT_NEAR(s->EffectiveVolume(), c.gain, 1e-4f) << "distance " << c.distance;
    }
    // The source is still at 150 with linear rolloff, where a positional sound is silent, so full
    // volume shows that distance no longer counts.
    s->spatialBlend = 0;
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 1.f);
    s->mute = true;
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 0.f);
}

TEST_F(AudioTest, ClipsComeFromTheSoundListAndMissingNamesAreReported) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("skyline-audio-" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    // The temporary stream closes at the end of this statement, so the list is fully on disk
    // before the lookups below read it.
    std::ofstream(root / "data" / "SoundList.json") << R"({"type": "SoundList", "sounds": [
        {"name": "Shot", "length": 0.4, "file": "sounds/shot.wav"},
        {"name": "Blip", "length": 0.1},
        {"length": 3}]})";
    std::string oldRoot = Assets::Root();
    Assets::SetRoot(root.string());
    Assets::ClearCache();

    AudioClipPtr shot = AudioClips::Find("Shot");
    ASSERT_TRUE(shot);
    EXPECT_FLOAT_EQ(shot->length, 0.4f);
    EXPECT_EQ(shot->file, "sounds/shot.wav");
    EXPECT_TRUE(AudioClips::Has("Blip"));
    int warnings = Log::WarningCount();
    EXPECT_FALSE(AudioClips::Find("Explosion"));
    EXPECT_GT(Log::WarningCount(), warnings) << "a missing clip is reported";
    warnings = Log::WarningCount();
    EXPECT_FALSE(AudioClips::Find("Explosion"));
    EXPECT_EQ(Log::WarningCount(), warnings) << "once";

    // A clip field in data: a known name resolves, an unknown one is reported and leaves the value.
    LoadContext ctx;
    ctx.file = "Gun.json";
    // Starting from a different clip makes the change to Blip visible, and Blip is then the value
    // the unknown name must leave in place.
    AudioClipPtr field = shot;
    ReadField(field, Json("Blip"), ctx);
    EXPECT_EQ(field, AudioClips::Find("Blip"));
    warnings = Log::WarningCount();
    ReadField(field, Json("Nope"), ctx);
    EXPECT_EQ(field, AudioClips::Find("Blip"));
    EXPECT_GT(Log::WarningCount(), warnings);

    // Without a device the file never loads, yet the shot ends on time.
    AudioSource* s = Source(shot);
    s->Play();
    // 0.4 s is 24 frames, so the checks fall at 23 and 25.
    Frames(23);
    EXPECT_TRUE(s->isPlaying());
    Frames(2);
    EXPECT_FALSE(s->isPlaying());

    AudioSource::PlayClipAtPoint(shot, {5, 0, 0});
    Frames(1);
    EXPECT_TRUE(GameObject::Find("One shot audio"));
    // With the frame before, 31 frames or about 0.52 s have passed, beyond the 0.4 s clip, so the
    // temporary object must be gone.
    Frames(30);
    EXPECT_FALSE(GameObject::Find("One shot audio")) << "removed after the clip";

    Assets::SetRoot(oldRoot);
    Assets::ClearCache();
    fs::remove_all(root);
}
