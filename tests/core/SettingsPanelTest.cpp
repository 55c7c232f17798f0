// The settings panel: six volume sliders over the audio player's mixer (saved only when the
// panel closes) and four graphics drop-downs over the device tier's values, on a real store file.
#include "CoreTestSupport.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/audio/GameAudioSettingsController.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/settings/SettingsController.hpp"
#include "engine/Screen.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/Volume.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Slider.hpp"

#include <array>

namespace {

using engine::GameObject;

// Builds a mixer with one parameter for each of its six groups and an audio player wired to those
// groups. A test sets its saved volumes first, then calls MakeVolumePanel() and activates the
// panel, since opening it is what loads the volumes.
class SettingsPanelTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::AudioMixerAsset data;
        for (const char* g : {"Master", "Vehicles", "SFX", "Environment", "Music", "Fighting"})
            data.groups.push_back({g, std::string(g) == "Master" ? "" : "Master"});
        // Parameter names are not always the store's keys: EnvironmentVolume is saved as
        // EnvironmentSoundVolume, and FightingMusic as FightingMusicVolume. Each starts at 0 dB.
        auto param = [&](const char* name, const char* group) { data.parameters.push_back({name, group, 0}); };
        param("MasterVolume", "Master");
        param("VehiclesVolume", "Vehicles");
        param("SFXVolume", "SFX");
        param("EnvironmentVolume", "Environment");
        param("MusicVolume", "Music");
        param("FightingMusic", "Fighting");
        mixer = engine::AudioMixer::Create("GameMixer", data);
        GameObject* go = GameObject::Create("Audio");
        // The player must not wake before its six mixer groups are assigned, so its object is
        // inactive until they are.
        go->SetActive(false);
        audio = go->AddComponent<Skarnel::AudioPlayer>();
        audio->masterAudioMixer = mixer->FindGroup("Master");
        audio->vehiclesAudioMixer = mixer->FindGroup("Vehicles");
        audio->sfxAudioMixer = mixer->FindGroup("SFX");
        audio->environmentSoundAudioMixer = mixer->FindGroup("Environment");
        audio->musicAudioMixer = mixer->FindGroup("Music");
        audio->fightingMusicAudioMixer = mixer->FindGroup("Fighting");
        go->SetActive(true);
        Frames(1);
    }

    // The panel (inactive, as it waits in the HUD) with its six sliders, -100..0 dB.
    GameAudioSettingsController* MakeVolumePanel() {
        panel = GameObject::Create("SettingsPanel");
        panel->SetActive(false);
        auto* c = panel->AddComponent<GameAudioSettingsController>();
        // This order defines the slider indices used by the tests: 0 master, 1 vehicles, 2
        // effects, 3 environment, 4 music, 5 fighting music. Expected value lists follow the same
        // order.
        engine::Ref<engine::Slider>* refs[] = {&c->masterVolumeSlider, &c->vehiclesVolumeSlider,
                                               &c->sfxVolumeSlider,    &c->environmentSoundVolumeSlider,
                                               &c->musicVolumeSlider,  &c->fightingMusicVolumeSlider};
        for (int i = 0; i < 6; ++i) {
            auto* s = GameObject::Create("Slider" + std::to_string(i), panel)->AddComponent<engine::Slider>();
            // The slider goes 20 dB below the mixer's lowest value of -80, which lets a test ask
            // for more than the mixer accepts.
            s->minValue = -100;
            s->maxValue = 0;
            sliders[i] = s;
            *refs[i] = s;
        }
        return c;
    }
    // Copies the values in slider index order, so that one comparison covers all six. It needs
    // MakeVolumePanel() to have run, as the pointers are null until then.
    std::array<float, 6> SliderValues() const {
        std::array<float, 6> v{};
        for (int i = 0; i < 6; ++i) v[i] = sliders[i]->value;
        return v;
    }

    engine::AudioMixer* mixer = nullptr;
    Skarnel::AudioPlayer* audio = nullptr;
    GameObject* panel = nullptr;
    std::array<engine::Slider*, 6> sliders{};
};

TEST_F(SettingsPanelTest, VolumesLiveInTheMixerWhileOpenAndAreSavedWhenThePanelCloses) {
    // Only the music volume is saved beforehand. It must appear as -25 instead of its default of
    // -10, while the other five sliders show their defaults.
    engine::PrefStore::Global().SetFloat("MusicVolume", -25.f);
    MakeVolumePanel();
    panel->SetActive(true);
    // The saved (or default) volumes, copied into the sliders without raising a change.
    EXPECT_EQ(SliderValues(), (std::array<float, 6>{0, -11, 0, -34, -25, -20}));

    // SetValue raises the change event, so the new volume reaches the mixer at once, without
    // waiting for a frame.
    sliders[4]->SetValue(-40);
    EXPECT_FLOAT_EQ(audio->MusicAudioMixerVolume(), -40);
    // Below the mixer's range: the mixer holds -80, and -80 is what is saved.
    sliders[0]->SetValue(-95);
    EXPECT_FLOAT_EQ(audio->MasterAudioMixerVolume(), -80);
    // Nothing is saved while the panel is open: a crash now keeps the old values.
    Frames(1);
    // Reloading the store shows what was really saved: music still reads -25 although the mixer
    // plays at -40, and master reads 0 although it is at -80.
    RestartStore();
    EXPECT_FLOAT_EQ(PlayerPrefsHandler::MusicVolume(), -25);
    EXPECT_FLOAT_EQ(PlayerPrefsHandler::MasterVolume(), 0);

    // Deactivating the panel triggers the save. The store is reloaded again afterwards, so the
    // values read below come from the file.
    panel->SetActive(false);
    Frames(1);
    RestartStore();
    EXPECT_FLOAT_EQ(PlayerPrefsHandler::MusicVolume(), -40);
    EXPECT_FLOAT_EQ(PlayerPrefsHandler::MasterVolume(), -80);
    // Closed, the sliders no longer reach the mixer.
    sliders[4]->SetValue(-5);
    EXPECT_FLOAT_EQ(audio->MusicAudioMixerVolume(), -40);
}

TEST_F(SettingsPanelTest, ResetRestoresTheDefaultVolumesOnMixerAndSliders) {
    // Every volume starts at -60, which is no default, so a slider that the reset missed would
    // show up.
    for (const char* key : {"MasterVolume", "VehiclesVolume", "SFXVolume", "EnvironmentSoundVolume", "MusicVolume",
                            "FightingMusicVolume"})
        engine::PrefStore::Global().SetFloat(key, -60.f);
    auto* c = MakeVolumePanel();
    panel->SetActive(true);
    EXPECT_EQ(SliderValues(), (std::array<float, 6>{-60, -60, -60, -60, -60, -60}));
    c->SetVolumesToDefault();
    EXPECT_EQ(SliderValues(), (std::array<float, 6>{0, -11, 0, -34, -10, -20}));
    EXPECT_FLOAT_EQ(audio->EnvironmentSoundAudioMixerVolume(), -34);
    // The reset removes the key instead of writing -10 into it, so later reads fall back to the
    // default.
    EXPECT_FALSE(engine::PrefStore::Global().HasKey("MusicVolume"));
}

// Screen size and quality settings are static state that outlives a single test, so each test
// starts from a known 1920 x 1080 screen and reset quality values.
class GraphicsSettingsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Screen::SetResolution(1920, 1080);
        engine::QualitySettings::Reset();
    }
    // The tier's memory; the native size is recorded at the first read.
    static void Device(int megabytes) { engine::PrefStore::Global().SetInt("MobileRam", megabytes); }
    // Builds the controller, with or without its four drop-downs. Without them its references stay
    // empty, as when the saved choices must be applied and no panel exists. The object is
    // activated last, once everything is wired.
    SettingsController* MakeControls(bool withDropdowns = true) {
        GameObject* go = GameObject::Create("Settings");
        go->SetActive(false);
        auto* c = go->AddComponent<SettingsController>();
        if (withDropdowns) {
            // The order gives the indices used by the tests: 0 texture, 1 quality, 2
            // post-processing, 3 resolution.
            SettingsController::DropdownRef* refs[] = {&c->textureQualityDropDown, &c->qualitySettingsDropDown,
                                                       &c->postProcessingDropDown, &c->screenResolutionDropDown};
            for (int i = 0; i < 4; ++i) {
                auto* d = GameObject::Create("Dropdown" + std::to_string(i), go)->AddComponent<engine::Dropdown>();
                // Option 0 means automatic and is saved as -1; any other option n is saved as n -
                // 1, so "C" (option 3) becomes 2.
                for (const char* o : {"Auto", "A", "B", "C", "D"}) d->options.push_back({o});
                dropdowns[i] = d;
                *refs[i] = d;
            }
        }
        go->SetActive(true);
        return c;
    }
    // Post-processing volumes 0..3, registered in the scene registry.
    void Volumes() {
        auto* registry = GameObject::Create("Registry")->AddComponent<GameObjectsContainer>();
        for (int i = 0; i < 4; ++i) {
            auto* v = GameObject::Create("Volume" + std::to_string(i))->AddComponent<engine::Volume>();
            volumes[i] = v;
            // The position in this list is the volume's number, so the order of adding matters.
            registry->postProcessingList.emplace_back(v);
        }
    }
    // Converts seconds to frames at 60 a second, plus two to get past the moment itself: 0.5 s
    // becomes 32 frames.
    static void RealSeconds(float s) { Frames(static_cast<int>(s * 60.f) + 2); }

    // Filled by MakeControls() and Volumes(). The drop-downs belong to the controls object, so
    // these pointers must not be read once it is destroyed.
    std::array<engine::Dropdown*, 4> dropdowns{};
    std::array<engine::Volume*, 4> volumes{};
};

TEST_F(GraphicsSettingsTest, ResolutionOptionsFollowTheTier) {
    struct Case {
        int megabytes;
        // In these cases option 1 stands for 90 percent, 2 for 80 and 3 for 70, applied to the
        // tier's own base size.
        int option;
        // Fractions are dropped. For 2000 MB the height is 1080 x 0.7 x 0.9 = 680.4, giving 680,
        // and the width is 1920 x 0.63 = 1209.6, giving 1209.
        int width, height;
    } cases[] = {
        {3000, 2, 1024, 576},  // _3GB, 80 percent of 720 with the native aspect
        {4000, 0, 1920, 1080},  // _4GB, automatic: 720 with the native aspect, 1280 x 720
        {2000, 1, 1209, 680},  // _2GB: 90 percent of 70 percent of the native size
        {8000, 3, 1344, 756},  // _8GB: 70 percent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megabytes);
        // The previous case left a smaller screen, which would otherwise be taken as the native
        // size for this one.
        engine::Screen::SetResolution(1920, 1080);
        Device(c.megabytes);
        auto* controls = MakeControls();
        Frames(1);
        dropdowns[3]->SetValue(c.option);
        if (c.option == 0) {
            // Option 0 is already shown: a change away and back applies automatic.
            dropdowns[3]->SetValue(1);
            dropdowns[3]->SetValue(0);
            EXPECT_EQ(engine::Screen::height(), 720);
            EXPECT_EQ(engine::Screen::width(), 1280);
        } else {
            EXPECT_EQ(engine::Screen::width(), c.width);
            EXPECT_EQ(engine::Screen::height(), c.height);
        }
        EXPECT_EQ(PlayerPrefsHandler::ScreenResolutionOverride(), c.option - 1);
        // Destruction finishes with the next frame, so one frame runs before the next case builds
        // its own controls.
        engine::Destroy(controls->gameObject());
        Frames(1);
    }
}

TEST_F(GraphicsSettingsTest, AutomaticPostProcessingAndQualityFallBackToTheSeededTier) {
    Volumes();
    // These seeds are what automatic returns to: volume 2 and quality level 1. They differ from
    // the options picked below, so a fallback that did nothing would be noticed.
    PlayerPrefsHandler::SetCurrentPostProcessingSettings(2);
    PlayerPrefsHandler::SetCurrentQualitySettings(1);
    MakeControls();
    Frames(1);
    dropdowns[2]->SetValue(2);  // volume 1
    EXPECT_TRUE(volumes[1]->gameObject()->activeSelf());
    dropdowns[2]->SetValue(0);  // automatic: the seeded third volume
    for (int i = 0; i < 4; ++i) EXPECT_EQ(volumes[i]->gameObject()->activeSelf(), i == 2) << i;
    EXPECT_EQ(PlayerPrefsHandler::MasterPostProcessingOverride(), -1);
    // Option 4 selects level 3, one less than the option; going back to 0 then restores the seeded
    // level 1.
    dropdowns[1]->SetValue(4);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3);
    dropdowns[1]->SetValue(0);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    // Texture: automatic halves on a 2 GB phone only.
    Device(2000);
    // Option 3 sets a limit of 2, skipping the two largest mip levels. Automatic then has to bring
    // it to 1, which halves the texture size once.
    dropdowns[0]->SetValue(3);
    EXPECT_EQ(engine::QualitySettings::globalTextureMipmapLimit, 2);
    dropdowns[0]->SetValue(0);
    EXPECT_EQ(engine::QualitySettings::globalTextureMipmapLimit, 1);
    // The same controls now see a different amount of memory, so automatic must read it at each
    // change instead of remembering the first answer.
    Device(6000);
    // The drop-down already shows 0, and setting the same value raises no change, hence the step
    // through option 1.
    dropdowns[0]->SetValue(1);
    dropdowns[0]->SetValue(0);
    EXPECT_EQ(engine::QualitySettings::globalTextureMipmapLimit, 0);
}

TEST_F(GraphicsSettingsTest, SavedChoicesApplyHalfASecondAfterLaunchWithOrWithoutThePanel) {
    Volumes();
    Device(6000);
    PlayerPrefsHandler::SetTextureQualityOverride(2);
    PlayerPrefsHandler::SetMasterPostProcessingOverride(0);
    // Override 1 is option 2, 80 percent. This tier scales the native size: 1920 x 0.8 = 1536 and
    // 1080 x 0.8 = 864.
    PlayerPrefsHandler::SetScreenResolutionOverride(1);
    Frames(1);
    // Reloading the store makes the choices come from the file, as they do at a launch.
    RestartStore();
    for (bool withPanel : {true, false}) {
        SCOPED_TRACE(withPanel);
        // Undoes what the previous pass applied. Without this the second pass could succeed on
        // values left by the first.
        engine::Screen::SetResolution(1920, 1080);
        engine::QualitySettings::globalTextureMipmapLimit = 0;
        for (auto* v : volumes) v->gameObject()->SetActive(true);
        auto* controls = MakeControls(withPanel);
        // Five frames are well inside the half-second delay, so the texture limit must still be
        // the 0 set above.
        Frames(5);
        EXPECT_EQ(engine::QualitySettings::globalTextureMipmapLimit, 0);  // not yet
        RealSeconds(SettingsController::kRestoreDelay);
        EXPECT_EQ(engine::QualitySettings::globalTextureMipmapLimit, 2);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(volumes[i]->gameObject()->activeSelf(), i == 0) << i;
        EXPECT_EQ(engine::Screen::width(), 1536);
        EXPECT_EQ(engine::Screen::height(), 864);
        // The pass without a panel creates no drop-downs, and the array still points at those
        // destroyed with the first pass.
        if (withPanel) {
            // The drop-down shows the saved override plus one: 2 becomes option 3.
            EXPECT_EQ(dropdowns[0]->value, 3);
            EXPECT_EQ(dropdowns[1]->value, 0);  // automatic stays as it was
        }
        // Saved as chosen.
        EXPECT_EQ(PlayerPrefsHandler::TextureQualityOverride(), 2);
        engine::Destroy(controls->gameObject());
        Frames(1);
    }
}

}  // namespace
