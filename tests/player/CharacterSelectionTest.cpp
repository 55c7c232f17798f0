// Character selection: three player characters in the scene, two chairs that seat the two not
// in use, the selection panel's answers and the swap, on a real Bullet ground and store file.
#include "OnFootTestSupport.hpp"

#include "core/base/Extensions.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/PrefStore.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "player/ChairPositionInPlayerSelection.hpp"
#include "player/PlayerSelectionController.hpp"
#include "player/PlayerSelectionUIHandler.hpp"
#include "services/ShowAdsController.hpp"

#include <cstdlib>

using namespace onfoot;

namespace {

// Builds a small world on top of OnFootTest in which a player character can be exchanged for one
// seated in a chair, and checks panels, store and seating afterwards. One number, 0 to 2, names a
// character everywhere: its place in characters, the saved selection and the seated model. A test
// calls MakeSpot first, because Seated and WalkInto read the chairs it fills in. WalkInto then
// brings the controlled character into a trigger, the test gives the panel's answer through hub,
// and the outcome is read from active flags, the report and PlayerPrefsHandler.
class CharacterSelectionTest : public OnFootTest {
protected:
    void SetUp() override {
        // Must come first: the GameManagers object looked up below is used without a null check.
        OnFootTest::SetUp();
        ::setenv("SKYLINE_REACHABILITY", "lan", 1);
        ASSERT_TRUE(engine::PrefStore::Global().Open((root / "prefs.sqlite").string()));
        auto* managers = engine::GameObject::Find("GameManagers");
        scene = managers->GetComponent<GameObjectsContainer>();
        ui = managers->AddComponent<UIObjectsContainer>();
        managers->AddComponent<ShowAdsController>();
        selectionPanel = engine::Runtime::Get().CreateObject("SelectionPanel");
        // Both panels start hidden, so one found active later was opened during the test.
        selectionPanel->SetActive(false);
        offlinePanel = engine::Runtime::Get().CreateObject("OfflinePanel");
        offlinePanel->SetActive(false);
        ui->characterSelectionUIPanel = selectionPanel;
        ui->turnOnInternetConnectionPanel = offlinePanel;
        for (int i = 0; i < 3; ++i) {
            // The characters stand at x = 0, 3 and 6 with z = -10, well away from the chairs at z
            // = 10.
            engine::GameObject* c = SpawnAt("PlayerCharacter", {static_cast<float>(i) * 3.f, 0, -10});
            c->name = "Character" + std::to_string(i);
            characters[i] = c;
            scene->playersListInScene.emplace_back(c->GetComponent<PlayerCharacterScriptsContainer>());
            if (i != 1) c->SetActive(false);
        }
        // The one in play is the controlled player, as when the scene starts with it alone active.
        characters[1]->SetActive(false);
        // Toggled only after all three exist, so character 1 is the last one activated.
        characters[1]->SetActive(true);
        // Past the chairs' lock-out, which counts from 0 before any change.
        Seconds(1.f);
    }
    void TearDown() override {
        ::unsetenv("SKYLINE_REACHABILITY");
        OnFootTest::TearDown();
        engine::PrefStore::Global().Close();
        // The store is shared by the whole process, so its keys must not carry over into the next
        // test.
        engine::PrefStore::Global().DeleteAll();
    }
    // The selection spot: two chairs 10 m apart with a trigger each, three seated models
    // each, a spot in front of each for the chosen character.
    void MakeSpot() {
        engine::GameObject* spot = engine::Runtime::Get().CreateObject("Spot");
        // Kept inactive while it is assembled, so the components become active only once their
        // models, places and chair links are filled in.
        spot->SetActive(false);
        hub = spot->AddComponent<PlayerSelectionController>();
        for (int c = 0; c < 2; ++c) {
            engine::GameObject* chairObject = engine::Runtime::Get().CreateObject("Chair" + std::to_string(c), spot);
            chairObject->transform()->SetPosition({10.f * static_cast<float>(c) + 10, 1, 10});
            auto* trigger = chairObject->AddComponent<engine::BoxCollider>();
            trigger->isTrigger = true;
            trigger->size = {2, 2, 2};
            auto* chair = chairObject->AddComponent<ChairPositionInPlayerSelection>();
            for (int m = 0; m < 3; ++m)
                chair->players.emplace_back(
                    engine::Runtime::Get().CreateObject("Seated" + std::to_string(m), chairObject));
            engine::GameObject* place = engine::Runtime::Get().CreateObject("Place", chairObject);
            // The place is 4 m in front of its chair, while the trigger reaches only 1 m from its
            // centre, so a character put here stands outside it.
            place->transform()->SetPosition({10.f * static_cast<float>(c) + 10, 0.1f, 6});
            chair->playerPositionToAssignOnPlayerChange = place->transform();
            chairs[c] = chair;
            hub->chairPositionInPlayerSelections[c] = chair;
        }
        spot->SetActive(true);
        Frames(1);
    }
    // Gives the number of the one active model, -1 if none is active and -2 if several are. With
    // models 0 and 2 active, shown goes from -1 to 0 to -2, and -2 stays whatever follows.
    int Seated(int chair) const {
        int shown = -1;
        for (int m = 0; m < 3; ++m)
            if (chairs[chair]->players[m]->activeSelf()) shown = shown == -1 ? m : -2;
        return shown;
    }
    // The controlled character walks into a chair's trigger.
    void WalkInto(int chair) {
        // Taken from Instance() on each call, so after a swap it is the new character that moves.
        // The 0.9 m drop from the chair's y of 1 puts it at 0.1, just above the ground.
        engine::GameObject* p = PlayerCharacterScriptsContainer::Instance()->gameObject();
        TransformExtensions::PlacePlayer(p->transform(), chairs[chair]->transform()->position() - engine::Vector3(0, 0.9f, 0));
        Frames(3);
    }
    // Counts events by exact name in a freshly built report; each comparison adds 0 or 1.
    int Events(const std::string& what) const {
        const engine::Json report = engine::Report::Build();
        int n = 0;
        for (const auto& e : report["events"]) n += e["what"] == what;
        return n;
    }

    GameObjectsContainer* scene = nullptr;
    UIObjectsContainer* ui = nullptr;
    PlayerSelectionController* hub = nullptr;
    engine::GameObject* selectionPanel = nullptr;
    engine::GameObject* offlinePanel = nullptr;
    engine::GameObject* characters[3] = {};
    // Refilled by each MakeSpot call; the pointers are stale once that spot is destroyed.
    ChairPositionInPlayerSelection* chairs[2] = {};
};

TEST_F(CharacterSelectionTest, ChairsSeatTheCharactersNotInUseEvenFromADamagedStore) {
    struct Case {
        int saved;  // -100: no saved key
        // The lower unused number sits in chair 0 and the higher in chair 1: saved 0 leaves 1 and
        // 2. The out-of-range 7 and -3 must seat the same pair as a missing key, which counts as
        // character 1.
        int chair0, chair1;
    } cases[] = {{-100, 0, 2}, {1, 0, 2}, {0, 1, 2}, {2, 0, 1}, {7, 0, 2}, {-3, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        if (c.saved == -100)
            engine::PrefStore::Global().DeleteKey("currentSelectedPlayer");
        else
            PlayerPrefsHandler::SetCurrentSelectedPlayer(c.saved);
        MakeSpot();
        EXPECT_EQ(Seated(0), c.chair0);
        EXPECT_EQ(Seated(1), c.chair1);
        EXPECT_EQ(chairs[0]->positionIndex, 0);
        EXPECT_EQ(chairs[1]->positionIndex, 1);
        engine::Destroy(hub->gameObject());
        // The old spot has to be gone before the next case builds another.
        Frames(1);
    }
}

TEST_F(CharacterSelectionTest, AcceptingSwapsTheChosenCharacterInAndSeatsTheFormerPlayer) {
    MakeSpot();
    // Drops events from the set-up, so the count of one below belongs to the swap alone.
    engine::Report::Clear();
    WalkInto(1);
    EXPECT_TRUE(selectionPanel->activeSelf());
    EXPECT_EQ(hub->currentlyPositionInTrigger, 1);

    HealthSystem* chosenHealth = characters[2]->GetComponent<HealthSystem>();
    // Wounded beforehand, so full health after the swap shows that the swap restored it.
    chosenHealth->CurrentHp = 3;
    hub->ChangeCharacter();
    Frames(1);
    EXPECT_EQ(Events("interstitial requested"), 1);
    EXPECT_EQ(Data_Container::currentRewardedAdId, PlayerSelectionController::kRewardedAdId);
    EXPECT_FALSE(selectionPanel->activeSelf());
    EXPECT_TRUE(characters[2]->activeSelf());
    EXPECT_FALSE(characters[1]->activeSelf());
    EXPECT_FALSE(characters[0]->activeSelf());
    EXPECT_EQ(PlayerCharacterScriptsContainer::Instance()->gameObject(), characters[2]);
    EXPECT_EQ(chosenHealth->CurrentHp, chosenHealth->MaxHp);
    // It was spawned at z = -10, so 6 proves it was moved to the chair's place.
    EXPECT_NEAR(characters[2]->transform()->position().z, 6, 0.2f);
    EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedPlayer(), 2);
    // Chair 1 held model 2, the chosen one, and now shows the former player; chair 0 is untouched.
    EXPECT_EQ(Seated(1), 1);
    EXPECT_EQ(Seated(0), 0);

    // Back into the same chair within a second: nothing opens.
    selectionPanel->SetActive(false);
    WalkInto(1);
    EXPECT_FALSE(selectionPanel->activeSelf());
    // Later it offers the former player.
    TransformExtensions::PlacePlayer(characters[2]->transform(), {0, 0.1f, 0});
    // Longer than the one-second lock-out, and spent away from the chair so that the next step is
    // a new entry into the trigger.
    Seconds(1.1f);
    WalkInto(1);
    EXPECT_TRUE(selectionPanel->activeSelf());
    // Walking out closes the offer.
    TransformExtensions::PlacePlayer(characters[2]->transform(), {0, 0.1f, 0});
    Frames(3);
    EXPECT_FALSE(selectionPanel->activeSelf());
    EXPECT_EQ(hub->currentlyPositionInTrigger, -1);
}

TEST_F(CharacterSelectionTest, OfflineOrOutsideAChairTheAnswerChangesNothing) {
    MakeSpot();
    WalkInto(0);
    ::setenv("SKYLINE_REACHABILITY", "none", 1);
    hub->ChangeCharacter();
    Frames(1);
    EXPECT_TRUE(offlinePanel->activeSelf());
    // The offer stays open, so the player can answer again once connected.
    EXPECT_TRUE(selectionPanel->activeSelf());
    EXPECT_TRUE(characters[1]->activeSelf());
    EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedPlayer(), 1);

    // Declining hides the panel; an answer with the player in no chair only hides it too.
    hub->DontChangeCharacter();
    EXPECT_FALSE(selectionPanel->activeSelf());
    ::setenv("SKYLINE_REACHABILITY", "lan", 1);
    // The character still stands in the trigger; only this index says otherwise, and the
    // connection is back, so neither can explain the refusal but the -1.
    hub->currentlyPositionInTrigger = -1;
    selectionPanel->SetActive(true);
    hub->ChangeCharacter();
    Frames(1);
    EXPECT_FALSE(selectionPanel->activeSelf());
    EXPECT_TRUE(characters[1]->activeSelf());
    EXPECT_EQ(PlayerPrefsHandler::CurrentSelectedPlayer(), 1);
}

// MakeSpot is not called, so the handler finds no selection controller to pass the answer to.
TEST_F(CharacterSelectionTest, APanelButtonWithoutASpotRemovesItsHandler) {
    engine::GameObject* button = engine::Runtime::Get().CreateObject("ChangeButton");
    auto* handler = button->AddComponent<PlayerSelectionUIHandler>();
    // The reference tests false once the handler is destroyed, whereas the raw pointer could not
    // be checked after that.
    engine::Ref<PlayerSelectionUIHandler> watch(handler);
    handler->ChangeCharacter();
    Frames(1);
    EXPECT_FALSE(watch);
    EXPECT_TRUE(characters[1]->activeSelf());
}

}  // namespace
