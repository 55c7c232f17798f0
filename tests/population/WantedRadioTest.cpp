// The radio on the wanted level's changes, with the real audio service, HUD registry and star
// counter: a star starts the radio (the first song from its start, later a resume), the last
// star going pauses it, unless the player drives or is in the pub.
#include "core/CoreTestSupport.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/SongsController.hpp"

namespace {

using engine::GameObject;

// Wires the chase controller, the audio service and the radio into one small scene, so that a kill
// report travels the whole way to a playing song. The tests change only the stars, the player's
// state and the pub flag, then read the result in three places that must agree: the song's source,
// isRadioActive and the panel. The managers, the audio service and the panel are in place before
// the radio is added, and one frame runs before a test begins.
class WantedRadioTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        GameObject* managers = GameObject::Create("Managers");
        scene_ = managers->AddComponent<GameObjectsContainer>();
        state_ = managers->AddComponent<GameStateController>();
        ui_ = managers->AddComponent<UIObjectsContainer>();
        chase_ = managers->AddComponent<PoliceChaseController>();
        audio_ = GameObject::Create("Audio")->AddComponent<Skarnel::AudioPlayer>();
        panel_ = GameObject::Create("RadioPanel");
        ui_->radioUIControlPanel = panel_;
        GameObject* hud = GameObject::Create("Radio");
        radio_ = hud->AddComponent<SongsController>();
        // The clips last 30 s, far longer than the second or so that a test plays, so a song
        // cannot run out and be mistaken for a paused one.
        radio_->songsAudioClips = {engine::AudioClip::Create("RadioMusic", 30.f), engine::AudioClip::Create("Other", 30.f)};
        radio_->songNameText = GameObject::Create("SongName", hud)->AddComponent<engine::Text>();
        radio_->radioCrossImage = GameObject::Create("Cross", hud)->AddComponent<engine::Image>();
        Frames(1);  // the radio starts off
    }
    engine::AudioSource* Song() const { return audio_->songAudioSource.get(); }
    // The null check lets a test ask before a song has been started, when there may be no source
    // yet.
    bool Playing() const { return Song() && Song()->isPlaying(); }

    GameObjectsContainer* scene_ = nullptr;
    GameStateController* state_ = nullptr;
    UIObjectsContainer* ui_ = nullptr;
    PoliceChaseController* chase_ = nullptr;
    Skarnel::AudioPlayer* audio_ = nullptr;
    GameObject* panel_ = nullptr;
    SongsController* radio_ = nullptr;
};

TEST_F(WantedRadioTest, AStarStartsTheRadioAndTheLastStarGoingPausesIt) {
    EXPECT_FALSE(radio_->isRadioActive) << "off when the level starts";
    EXPECT_FALSE(panel_->activeSelf());
    EXPECT_TRUE(radio_->radioCrossImage->gameObject()->activeSelf());
    EXPECT_FALSE(Playing());

    chase_->OnKillCallBack(3);
    ASSERT_EQ(chase_->currentStars, 1);
    ASSERT_TRUE(Playing()) << "the first star starts the first song";
    EXPECT_EQ(Song()->clip->name, "RadioMusic");
    EXPECT_EQ(radio_->songNameText->text, "RadioMusic");
    EXPECT_TRUE(radio_->isRadioActive);
    EXPECT_TRUE(panel_->activeSelf());
    EXPECT_FALSE(radio_->radioCrossImage->gameObject()->activeSelf());
    EXPECT_TRUE(radio_->haveSongPlayedOnece());

    // Nine more kills buy the second star, so the RemoveStar that follows goes from two to one and
    // must not pause the song.
    chase_->OnKillCallBack(9);
    chase_->RemoveStar();
    EXPECT_TRUE(Playing()) << "a star left: still wanted";
    Frames(60);
    // Read before the last star goes, because this position is what the resumed song is compared
    // with.
    const float at = Song()->time();
    EXPECT_GT(at, 0.5f);
    chase_->RemoveStar();
    EXPECT_TRUE(Song()->isPaused()) << "the last star gone, on foot";
    EXPECT_FALSE(radio_->isRadioActive);
    EXPECT_FALSE(panel_->activeSelf());
    EXPECT_TRUE(radio_->radioCrossImage->gameObject()->activeSelf());

    // No frame runs between the pause and this star, so a resumed song is still at the saved
    // position, while a restarted one would be back near 0.
    chase_->OnKillCallBack(3);
    EXPECT_TRUE(Playing());
    EXPECT_NEAR(Song()->time(), at, 1e-4f) << "resumed where it stopped, not restarted";
}

TEST_F(WantedRadioTest, TheLastStarGoingLeavesTheRadioOnWhileThePlayerDrivesOrIsInThePub) {
    struct Case {
        const char* where;
        bool driving, inPub, pausedAfter;
    } cases[] = {
        {"on foot", false, false, true},
        {"driving", true, false, false},
        {"in the pub", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        scene_->CurrentPlayer().SetState(c.driving ? CurrentPlayerStateEnum::Driving : CurrentPlayerStateEnum::TPCombatMode);
        state_->isCurrentlyInPub = c.inPub;
        chase_->OnKillCallBack(3);
        // From the second case on, this also shows that a new star resumes a song that the case
        // before left paused.
        ASSERT_TRUE(Playing());
        chase_->PlayerAvadedFromPolice();
        EXPECT_EQ(chase_->currentStars, 0);
        EXPECT_EQ(Song()->isPaused(), c.pausedAfter);
        EXPECT_EQ(radio_->isRadioActive, !c.pausedAfter);
        EXPECT_EQ(panel_->activeSelf(), !c.pausedAfter);
        // Back on foot and out of the pub, the next quiet moment may pause it.
        scene_->CurrentPlayer().SetState(CurrentPlayerStateEnum::TPCombatMode);
        state_->isCurrentlyInPub = false;
        // Called directly, since no star is left to lose. It also leaves the song paused for the
        // next case, whichever way this one ended.
        radio_->PauseRadio();
        EXPECT_TRUE(Song()->isPaused());
    }
}

}  // namespace
