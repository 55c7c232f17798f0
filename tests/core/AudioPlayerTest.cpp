/*
 * Tests the pooled sound player and the static facade that passes calls on to it. The fixture
 * builds a mixer and one player with a short list of sounds; the tests then play sounds, let
 * frames pass and look at which sources are busy, where they hang and what the mixer holds. Time
 * moves only through Frames(), at 60 frames a second, so a clip's length converts straight into a
 * frame count: 2.5 s is 150 frames. The pools belong to the player made in SetUp, and a second
 * player must not add its own.
 */
#include "CoreTestSupport.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using Skarnel::AudioItem;
using Skarnel::AudioPlayer;

// Builds a list entry with a single clip of the given length in seconds. The clip's name differs
// from the entry's, and the tests ask for sounds by the entry's name.
Skarnel::AudioItem Item(const std::string& name, float length, bool loop = false, float volume = 1) {
    AudioItem item;
    item.name = name;
    item.loop = loop;
    item.volume = volume;
    item.clip.push_back(AudioClip::Create(name + "Clip", length));
    return item;
}

class AudioPlayerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // A fixed seed makes the random pitches the same in every run.
        engine::Random::InitState(7);
        engine::AudioMixerAsset data;
        // Master has no parent and the other five groups hang directly under it.
        for (const char* g : {"Master", "Vehicles", "SFX", "Environment", "Music", "Fighting"})
            data.groups.push_back({g, std::string(g) == "Master" ? "" : "Master"});
        auto param = [&](const char* name, const char* group) { data.parameters.push_back({name, group, 0}); };
        param("MasterVolume", "Master");
        param("VehiclesVolume", "Vehicles");
        param("SFXVolume", "SFX");
        param("EnvironmentVolume", "Environment");
        param("MusicVolume", "Music");
        // This parameter, unlike the others, has no "Volume" at the end of its name; the volume
        // test looks it up by exactly this string.
        param("FightingMusic", "Fighting");
        mixer = engine::AudioMixer::Create("GameMixer", data);
        player = MakePlayer("Audio");
        // One frame lets the player's Start run, which writes the default volumes.
        Frames(1);
    }
    AudioPlayer* MakePlayer(const std::string& name) {
        GameObject* go = GameObject::Create(name);
        // The object stays inactive until the list and the mixer groups are filled in, so whatever
        // the player does on activation finds them complete.
        go->SetActive(false);
        auto* p = go->AddComponent<AudioPlayer>();
        // The entries cover the cases of the tests: Alarm is the only loop, Twin appears twice to
        // test a name with two matches, and Theme carries a volume other than 1.
        p->AudioList = {Item("Hit", 2.5f), Item("Alarm", 1.f, true), Item("Twin", 0.5f), Item("Twin", 0.5f),
                        Item("Theme", 30.f, false, 0.5f)};
        p->masterAudioMixer = mixer->FindGroup("Master");
        p->vehiclesAudioMixer = mixer->FindGroup("Vehicles");
        p->sfxAudioMixer = mixer->FindGroup("SFX");
        p->environmentSoundAudioMixer = mixer->FindGroup("Environment");
        p->musicAudioMixer = mixer->FindGroup("Music");
        p->fightingMusicAudioMixer = mixer->FindGroup("Fighting");
        go->SetActive(true);
        return p;
    }
    // The size is cast to int first, so that the subtraction is not done in unsigned numbers.
    int ActiveEffects() const {
        return static_cast<int>(player->audioSourcesList_3DSound.size()) - player->FreeEffectSources();
    }

    engine::AudioMixer* mixer = nullptr;
    AudioPlayer* player = nullptr;
};

TEST_F(AudioPlayerTest, PoolsAreBuiltOnceAndTheFacadeFindsThePlayer) {
    EXPECT_EQ(GlobalAudioPlayer::audioPlayer(), player);
    EXPECT_EQ(player->audioSourcesList_3DSound.size(), 100u);
    EXPECT_EQ(player->fireAudioSourceList3D.size(), 50u);
    EXPECT_EQ(player->FreeEffectSources(), 100);
    EXPECT_EQ(player->FreeGunShotSources(), 50);
    ASSERT_TRUE(player->fireSoundParent);
    EXPECT_EQ(player->fireAudioSourceList3D[0]->transform()->parent(), player->fireSoundParent->transform());
    EXPECT_FLOAT_EQ(player->fireAudioSourceList3D[0]->spatialBlend, 1.f);
    // Objects in this scene outlive the loading of another, which is how the pools last from one
    // level to the next.
    EXPECT_EQ(player->gameObject()->scene().name(), "DontDestroyOnLoad");

    // The next gameplay scene brings its own audio player; the survivor keeps the pools.
    const size_t objects = engine::Runtime::Get().ObjectCount();
    MakePlayer("Audio2");
    Frames(1);
    EXPECT_EQ(GlobalAudioPlayer::audioPlayer(), player);
    EXPECT_EQ(engine::FindObjectsOfType<AudioPlayer>().size(), 1u);
    // A second set of pools would add at least 100 + 50 sources, whereas the count may grow by one
    // only.
    EXPECT_EQ(engine::Runtime::Get().ObjectCount(), objects + 1) << "no second set of pools";
}

TEST_F(AudioPlayerTest, EffectPoolExhaustsThenFreesAfterTheClipsLength) {
    const engine::Vector3 at(3, 0, 4);
    // As many sounds as the pool has sources, so the last one leaves none free.
    for (int i = 0; i < 100; ++i) GlobalAudioPlayer::PlaySFXAtPosition("Hit", at);
    EXPECT_EQ(player->FreeEffectSources(), 0);
    AudioSource* s = player->audioSourcesList_3DSound[0].get();
    EXPECT_EQ(s->gameObject()->name, "Hit");
    EXPECT_EQ(s->transform()->position(), at);
    EXPECT_FLOAT_EQ(s->minDistance, 4.f);
    EXPECT_FLOAT_EQ(s->maxDistance, 100.f);
    EXPECT_EQ(s->outputAudioMixerGroup, mixer->FindGroup("SFX"));

    // Half a second later the 101st takes over a busy source: still 100 objects, all playing.
    Frames(30);
    const size_t objects = engine::Runtime::Get().ObjectCount();
    // With no source free, the call must reuse a busy one rather than return null or create a new
    // object.
    AudioSource* taken = player->playSFXAtPosition("Hit", at);
    ASSERT_NE(taken, nullptr);
    EXPECT_FLOAT_EQ(taken->time(), 0.f) << "cut off and started over";
    EXPECT_EQ(engine::Runtime::Get().ObjectCount(), objects);
    EXPECT_EQ(player->FreeEffectSources(), 0);

    // 2.5 s clips: 150 frames.
    Frames(118);
    // 30 + 118 = 148 frames have passed, two short of the 150 a clip lasts, so all are still busy.
    EXPECT_EQ(ActiveEffects(), 100);
    // At frame 151 the first batch is over. The source taken over at frame 30 runs to about frame
    // 180, so it alone remains, and the 30 frames after that end it too.
    Frames(3);
    EXPECT_EQ(ActiveEffects(), 1) << "only the one restarted late is left";
    EXPECT_TRUE(taken->gameObject()->activeSelf());
    Frames(30);
    EXPECT_EQ(ActiveEffects(), 0);
}

TEST_F(AudioPlayerTest, GunShotsUseTheirOwnPoolWithPitchBetween09And1) {
    auto clip = AudioClip::Create("Shot", 0.5f);
    std::set<float> pitches;
    std::vector<AudioSource*> played;
    for (int i = 0; i < 60; ++i) {
        // Sixty shots from fifty sources must use some sources twice. The pitch is therefore
        // collected at each shot, because a later shot on the same source may change it.
        played.push_back(player->PlayGunSoundAtPosition(clip, engine::Vector3(0, 1, 0)));
        pitches.insert(played.back()->pitch);
        Frames(1);
    }
    for (AudioSource* s : played) {
        EXPECT_GE(s->pitch, 0.9f);
        EXPECT_LE(s->pitch, 1.0f);
        EXPECT_FLOAT_EQ(s->maxDistance, 60.f);
        EXPECT_FALSE(s->loop);
    }
    EXPECT_GT(pitches.size(), 10u) << "pitch is drawn per shot";
    EXPECT_EQ(player->FreeEffectSources(), 100) << "gun shots leave the effect pool alone";
    // 0.5 s shots, one a frame: about 30 in flight.
    EXPECT_NEAR(50 - player->FreeGunShotSources(), 30, 2);
    // A null clip must not hold a source: after 40 frames, more than the 30 a shot lasts, the
    // whole pool has to be free.
    GlobalAudioPlayer::PlayGunSoundAtPosition(nullptr, engine::Vector3(0, 0, 0));
    Frames(40);
    EXPECT_EQ(player->FreeGunShotSources(), 50);
}

TEST_F(AudioPlayerTest, SourceLentToAnObjectSurvivesItsDestruction) {
    GameObject* car = GameObject::Create("Car");
    // With a transform given, the source becomes a child of that object, so it would be destroyed
    // along with the car.
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", engine::Vector3(1, 0, 0), car->transform());
    AudioSource* lent = player->audioSourcesList_3DSound[0].get();
    ASSERT_EQ(lent->transform()->parent(), car->transform());
    engine::Destroy(car);
    Frames(2);
    // The pool is whole again: 100 live, free sources under the audio player.
    EXPECT_EQ(player->FreeEffectSources(), 100);
    // The free count alone could hide dead entries, so each one is checked to be alive and back
    // under the player.
    for (auto& s : player->audioSourcesList_3DSound) {
        ASSERT_TRUE(s.IsAlive());
        EXPECT_EQ(s->transform()->parent(), player->transform());
    }
    EXPECT_NE(player->playSFXAtPosition("Hit", engine::Vector3(0, 0, 0)), nullptr);

    // A source that went back to the pool in time is not taken along.
    GameObject* bike = GameObject::Create("Bike");
    AudioSource* s = player->playSFXAtPosition("Twin", engine::Vector3(0, 0, 0), bike->transform());
    ASSERT_NE(s, nullptr);
    // Twin lasts 0.5 s, or 30 frames, so after 40 the source has finished and left the bike.
    Frames(40);
    EXPECT_EQ(s->transform()->parent(), player->transform());
    // The id tells this very source from a replacement in the same pool, which the number of
    // sources would not show.
    const uint64_t id = s->GetInstanceID();
    engine::Destroy(bike);
    Frames(1);
    bool kept = false;
    for (auto& p : player->audioSourcesList_3DSound)
        if (p.IsAlive() && p->GetInstanceID() == id) kept = true;
    EXPECT_TRUE(kept);
}

TEST_F(AudioPlayerTest, LoopingEffectKeepsItsSourceUntilStopped) {
    AudioSource* alarm = player->playSFXAtPosition("Alarm", engine::Vector3(0, 0, 0));
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(alarm->loop);
    Frames(300);  // far past the 1 s clip
    EXPECT_TRUE(alarm->gameObject()->activeSelf());
    EXPECT_TRUE(alarm->isPlaying());
    // A paused source must not pass for a finished one; only Stop hands it back, by the next
    // frame.
    alarm->Pause();
    Frames(2);
    EXPECT_TRUE(alarm->gameObject()->activeSelf()) << "a paused loop keeps its source";
    alarm->Stop();
    Frames(1);
    EXPECT_FALSE(alarm->gameObject()->activeSelf());
    EXPECT_EQ(player->FreeEffectSources(), 100);
}

TEST_F(AudioPlayerTest, NamedEffectsPlayEveryMatchAndMissesPlayNothing) {
    AudioSource* flat = player->source.get();
    ASSERT_NE(flat, nullptr);
    GlobalAudioPlayer::PlaySFX("Twin");
    EXPECT_EQ(flat->oneShotCount(), 2) << "both entries of the name";
    GlobalAudioPlayer::PlaySFX("");
    // Neither an empty nor an unknown name adds a shot, so the count stays at the two from Twin.
    GlobalAudioPlayer::PlaySFX("Nope");
    EXPECT_EQ(flat->oneShotCount(), 2);

    // The log's error count is taken as a starting point, and the checks look only at what is
    // added to it.
    const int errors = engine::Log::ErrorCount();
    GlobalAudioPlayer::PlaySFXAtPosition("Nope", engine::Vector3(0, 0, 0));
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 1);
    GlobalAudioPlayer::PlaySFXAtPosition("", engine::Vector3(0, 0, 0));
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 1) << "the empty name is ignored silently";
    EXPECT_EQ(player->FreeEffectSources(), 100);

    // Fighting music with no entry of its name: nothing plays, nothing is logged.
    player->ResumeFightingMusic();
    EXPECT_FALSE(player->fightingMusicAudioSource);
    EXPECT_EQ(engine::Log::ErrorCount(), errors + 1);

    GlobalAudioPlayer::PlayMusic("Theme");
    ASSERT_TRUE(player->music);
    AudioSource* music = player->music->GetComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    // Theme was listed with loop off, so it is playing as music that makes it repeat; the volume
    // still comes from the entry.
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
}

TEST_F(AudioPlayerTest, VolumesAreDecibelsLimitedToMinus80To0) {
    // Start wrote the saved defaults.
    EXPECT_FLOAT_EQ(player->VehiclesAudioMixerVolume(), -11.f);
    EXPECT_FLOAT_EQ(player->EnvironmentSoundAudioMixerVolume(), -34.f);
    EXPECT_FLOAT_EQ(player->MusicAudioMixerVolume(), -10.f);
    EXPECT_FLOAT_EQ(player->FightingMusicAudioMixerVolume(), -20.f);

    using Get = float (AudioPlayer::*)() const;
    using Set = void (AudioPlayer::*)(float);
    // Ties a mixer parameter to its getter and setter through member pointers, so one loop can put
    // all six channels through the same writes.
    struct Channel {
        const char* parameter;
        Get get;
        Set set;
    };
    const Channel channels[] = {
        {"MasterVolume", &AudioPlayer::MasterAudioMixerVolume, &AudioPlayer::SetMasterAudioMixerVolume},
        {"VehiclesVolume", &AudioPlayer::VehiclesAudioMixerVolume, &AudioPlayer::SetVehiclesAudioMixerVolume},
        {"SFXVolume", &AudioPlayer::SFXAudioMixerVolume, &AudioPlayer::SetSFXAudioMixerVolume},
        {"EnvironmentVolume", &AudioPlayer::EnvironmentSoundAudioMixerVolume,
         &AudioPlayer::SetEnvironmentSoundAudioMixerVolume},
        {"MusicVolume", &AudioPlayer::MusicAudioMixerVolume, &AudioPlayer::SetMusicAudioMixerVolume},
        {"FightingMusic", &AudioPlayer::FightingMusicAudioMixerVolume, &AudioPlayer::SetFightingMusicAudioMixerVolume},
    };
    struct Write {
        float db, stored;
    };
    for (const Channel& c : channels) {
        // The order matters: 5 is cut to 0 and -100 to -80, -12.5 is kept as it is, and NaN must
        // leave the value before it, so -12.5 is expected again.
        for (Write w : {Write{5, 0}, Write{-100, -80}, Write{-12.5f, -12.5f}, Write{NAN, -12.5f}}) {
            (player->*c.set)(w.db);
            EXPECT_FLOAT_EQ((player->*c.get)(), w.stored) << c.parameter << " <- " << w.db;
            // Starts at 1, which no write can store, so a read that left it untouched would fail
            // the comparison.
            float raw = 1;
            ASSERT_TRUE(mixer->GetFloat(c.parameter, raw));
            EXPECT_FLOAT_EQ(raw, w.stored) << c.parameter;
        }
    }
    // A mixer without the parameter reads 0.
    player->masterAudioMixer = nullptr;
    player->sfxAudioMixer = nullptr;
    EXPECT_FLOAT_EQ(player->SFXAudioMixerVolume(), 0.f);
}

TEST_F(AudioPlayerTest, FacadeWithoutAPlayerDoesNothing) {
    engine::Destroy(player->gameObject());
    // The facade is asked only after a frame has passed, when the destruction has taken effect.
    Frames(1);
    EXPECT_EQ(GlobalAudioPlayer::audioPlayer(), nullptr);
    GlobalAudioPlayer::PlaySFX("Hit");
    GlobalAudioPlayer::PlaySFXAtPosition("Hit", engine::Vector3(0, 0, 0));
    GlobalAudioPlayer::PlayGunSoundAtPosition(AudioClip::Create("Shot", 1), engine::Vector3(0, 0, 0));
    GlobalAudioPlayer::PlayMusic("Theme");
    Frames(1);
    // There is nothing to compare: the test passes if none of the calls crashes without a player.
    SUCCEED();
}

}  // namespace
