// The radio's own controls on the driving panel, with the real audio service and preference
// store: the panel switches it on and off, next and previous wrap round the playlist, the song
// index survives a restart and a saved index that does not fit the playlist is read back into
// it; an empty playlist plays nothing.
#include "core/CoreTestSupport.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "vehicles/SongsController.hpp"
#include "vehicles/VehicleControlsUiController.hpp"

namespace {

using engine::GameObject;

// Runs the radio in a small hand-built scene and judges it mainly by the clip that is really
// sounding. Drive changes the player's state and switches the panel, Song reads the result back
// from the audio service's source, and the saved index is checked in the preference store. SetUp
// leaves the panel off and a three-song radio in place; Radio swaps that radio for a new one when
// a test needs a restart or another playlist.
class VehicleRadioTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        GameObject* managers = GameObject::Create("Managers");
        scene_ = managers->AddComponent<GameObjectsContainer>();
        managers->AddComponent<GameStateController>();
        managers->AddComponent<UIObjectsContainer>()->radioUIControlPanel = GameObject::Create("RadioPanel");
        audio_ = GameObject::Create("Audio")->AddComponent<Skarnel::AudioPlayer>();
        panel_ = GameObject::Create("VehicleControls");
        // Switched off before its controller is added, so the first Drive(true) is what turns the
        // controls on.
        panel_->SetActive(false);
        panel_->AddComponent<VehicleControlsUiController>();
        Radio({"Song0", "Song1", "Song2"});
    }
    void Radio(const std::vector<std::string>& songs) {
        // Null on the first call, from SetUp; a later call drops the old radio so that it does not
        // stay beside the new one.
        if (radio_) engine::Destroy(radio_->gameObject());
        GameObject* hud = GameObject::Create("Radio");
        radio_ = hud->AddComponent<SongsController>();
        for (const std::string& s : songs) radio_->songsAudioClips.push_back(engine::AudioClip::Create(s, 30.f));
        radio_->songNameText = GameObject::Create("SongName", hud)->AddComponent<engine::Text>();
        radio_->radioCrossImage = GameObject::Create("Cross", hud)->AddComponent<engine::Image>();
        Frames(1);
    }
    void Drive(bool on) {
        // The state changes before the panel does, so whatever runs as the panel switches already
        // sees the new state.
        scene_->CurrentPlayer().SetState(on ? CurrentPlayerStateEnum::Driving : CurrentPlayerStateEnum::TPCombatMode);
        panel_->SetActive(on);
        Frames(1);
    }
    std::string Song() const {
        engine::AudioSource* s = audio_->songAudioSource.get();
        // An empty string means silence: no source, a source that is stopped or paused, or one
        // without a clip.
        return s && s->isPlaying() && s->clip ? s->clip->name : std::string();
    }
    GameObjectsContainer* scene_ = nullptr;
    Skarnel::AudioPlayer* audio_ = nullptr;
    GameObject* panel_ = nullptr;
    SongsController* radio_ = nullptr;
};

TEST_F(VehicleRadioTest, ThePanelPlaysTheRadioAndNextAndPreviousWrapRoundThePlaylist) {
    EXPECT_EQ(Song(), "");
    Drive(true);
    EXPECT_EQ(Song(), "Song0");
    // From index 0 the presses give 1, 2, then 0 past the end, 2 before the start, and 1. The
    // checks after the loop rely on ending at 1.
    const struct {
        bool next;
        std::string song;
    } presses[] = {{true, "Song1"}, {true, "Song2"}, {true, "Song0"}, {false, "Song2"}, {false, "Song1"}};
    for (const auto& press : presses) {
        if (press.next) radio_->PlayNextSong();
        else radio_->PlayPreviousSong();
        EXPECT_EQ(Song(), press.song);
        EXPECT_EQ(radio_->songNameText->text, press.song);
    }
    radio_->ToggleRadio();
    EXPECT_EQ(Song(), "Song1") << "never off while driving";
    Drive(false);
    EXPECT_EQ(Song(), "") << "paused with the panel";
    EXPECT_EQ(PlayerPrefsHandler::CurrentSongIndex(), 1) << "saved";
}

TEST_F(VehicleRadioTest, TheSongIndexSurvivesARestartAndASavedIndexIsReadIntoThePlaylist) {
    Drive(true);
    // Two steps reach index 2; had the test stayed at 0, a radio that forgot its index would pass
    // as well.
    radio_->PlayNextSong();
    radio_->PlayNextSong();
    Drive(false);
    ASSERT_EQ(PlayerPrefsHandler::CurrentSongIndex(), 2);
    // A new game: a new radio and a new audio service, the same preference store.
    engine::Destroy(audio_->gameObject());
    audio_ = GameObject::Create("Audio")->AddComponent<Skarnel::AudioPlayer>();
    Radio({"Song0", "Song1", "Song2"});
    Drive(true);
    EXPECT_EQ(Song(), "Song2") << "remembered across the restart";
    Drive(false);

    // With three songs 7 leaves remainder 1, 3 leaves 0, and -1 counts back from the end to 2,
    // where a bare C++ remainder would stay -1.
    for (const auto& [saved, song] : std::vector<std::pair<int, std::string>>{{7, "Song1"}, {-1, "Song2"}, {3, "Song0"}}) {
        SCOPED_TRACE(saved);
        PlayerPrefsHandler::SetCurrentSongIndex(saved);
        // Called by hand because the panel is off here; it makes the radio read the index just
        // stored.
        radio_->OnEnableCallBack();
        EXPECT_EQ(radio_->currentSongIndex, SongsController::WrapIndex(saved, 3));
        radio_->PlaySong();
        EXPECT_EQ(Song(), song);
    }
}

TEST_F(VehicleRadioTest, AnEmptyPlaylistPlaysNothing) {
    Radio({});
    // No index fits an empty list, so a stored 5 has to end as 0 after every control has been
    // tried.
    PlayerPrefsHandler::SetCurrentSongIndex(5);
    Drive(true);
    radio_->PlayNextSong();
    radio_->PlayPreviousSong();
    radio_->ToggleRadio();
    EXPECT_EQ(Song(), "");
    EXPECT_EQ(radio_->currentSongIndex, 0);
    EXPECT_EQ(SongsController::WrapIndex(4, 0), 0) << "no division by zero";
}

}  // namespace
