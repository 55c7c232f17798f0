/*
 * Tests for the shared game state: a state controller with map type, mode and flags, a registry of
 * scene objects, and the record of which transform the player currently is. The first case loads a
 * scene and checks that its data reached the singletons; the later ones build their objects by
 * hand. They change values through public methods and let listeners write to local variables, so
 * the number of events and what a subscriber sees at that moment can be compared. A frame is run
 * where a value arrives only after one.
 */
#include "CoreTestSupport.hpp"

#include "core/base/CurrentPlayerStruct.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/SceneManager.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/QualitySettings.hpp"
#include "missions/LevelController.hpp"
#include "missions/PubController.hpp"
#include "population/AIVehicle.hpp"
#include "services/ShowAdsController.hpp"

#include <string>
#include <vector>

using engine::GameObject;
using S = CurrentPlayerStateEnum;

class GameStateTest : public CoreTest {};

TEST_F(GameStateTest, SceneDataSetsStateRegistriesAndTheCurrentPlayer) {
    ASSERT_TRUE(engine::SceneManager::LoadScene("CoreState"));
    // One warning or error is enough to fail here, which catches scene data that loads but is
    // complained about.
    EXPECT_EQ(engine::Log::WarningCount() + engine::Log::ErrorCount(), 0);
    GameStateController* state = GameStateController::Instance();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->CurrentMapType(), CurrentMapTypeEnum::BigMap);
    EXPECT_EQ(state->combatControllerType, CombatControllerType::StrafeFighting);
    EXPECT_EQ(state->maxStuntLevelsInGame, 12);
    EXPECT_EQ(state->maxRacingLevelsInGame, 20);  // untouched defaults stand
    EXPECT_TRUE(state->canShootWeb);

    GameObjectsContainer* registry = GameObjectsContainer::Instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->levelsPrefabsNameStrings, (std::vector<std::string>{"Level0", "Level1"}));
    ASSERT_EQ(registry->levelsData.size(), 1u);
    EXPECT_EQ(registry->levelsData[0].levelCompleteReward, 500);
    CurrentPlayerStruct& player = registry->CurrentPlayer();
    EXPECT_EQ(player.State(), S::Driving);
    // The record arrives with a history from the scene: a last state is present although this test
    // never calls SetState.
    EXPECT_EQ(player.LastState(), S::TPShootingMode);
    GameObject* car = GameObject::Find("Car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(player.PlayerTransform(), car->transform());
    EXPECT_FALSE(player.IsOnFoot());

    auto* vehicle = car->GetComponent<VehicleScriptsContainer>();
    EXPECT_EQ(vehicle->vehicleType, VehicleType::TwoWheeler);
    EXPECT_EQ(vehicle->smokeObjectList.size(), 3u);
    ASSERT_NE(vehicle->aIVehicle.get(), nullptr);
    EXPECT_EQ(vehicle->aIVehicle->vehicleStatus, VehicleStatus::Player);
    EXPECT_NE(vehicle->_rigidBody.get(), nullptr);

    PlayerCharacterScriptsContainer* hero = PlayerCharacterScriptsContainer::Instance();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->totalNumberOfAnimatorLayers, 12);
    ASSERT_EQ(registry->playersListInScene.size(), 1u);
    EXPECT_EQ(registry->playersListInScene[0].get(), hero);
}

TEST_F(GameStateTest, BoundPointsLastMatchWinsAndMapTypeAlwaysRaises) {
    auto* state = GameObject::Create("s")->AddComponent<GameStateController>();
    ASSERT_EQ(state->boundPoints.size(), 1u);  // one empty entry, as designed
    EXPECT_EQ(state->GetBoundPoint().boundsSize, 0.f);
    // Both entries keep the default environment, so both match. The sizes 1 and 2 tell them apart,
    // and the answer 2 comes from the later entry.
    state->boundPoints = {{}, {}};
    state->boundPoints[0].boundsSize = 1;
    state->boundPoints[1].boundsSize = 2;
    EXPECT_EQ(state->GetBoundPoint().boundsSize, 2.f);
    // No entry of the current environment: the previous answer stands.
    state->boundPoints[0].environmentType = state->boundPoints[1].environmentType = EnvironmentType(7);
    EXPECT_EQ(state->GetBoundPoint().boundsSize, 2.f);

    int raised = 0;
    state->onCurrentMapTypedChanged.AddListener([&] { ++raised; });
    state->SetCurrentMapType(CurrentMapTypeEnum::MiniMap);
    // This call repeats the value already set and still counts, unlike SetState on the player
    // record, which ignores a repeat. Listeners have to cope with being told of no change.
    state->SetCurrentMapType(CurrentMapTypeEnum::MiniMap);
    EXPECT_EQ(raised, 2);
}

TEST_F(GameStateTest, ShadowSettingIsAskedOnce) {
    // The shadow setting is global, so it is saved here and put back at the end; later tests would
    // otherwise inherit the value set below.
    auto saved = engine::QualitySettings::shadows;
    auto* state = GameObject::Create("s")->AddComponent<GameStateController>();
    engine::QualitySettings::shadows = engine::ShadowQuality::Disable;
    EXPECT_FALSE(state->DoShadowEnabled());
    engine::QualitySettings::shadows = engine::ShadowQuality::All;
    // The first call kept its answer, so turning shadows on afterwards is not noticed by this
    // object.
    EXPECT_FALSE(state->DoShadowEnabled());
    engine::QualitySettings::shadows = saved;
}

TEST_F(GameStateTest, StartCopiesTheServerFlagAndNeighboursSetTheirFlags) {
    auto* ads = GameObject::Create("ads")->AddComponent<ShowAdsController>();
    ads->doShowAdsOnVehiclePickup = false;
    auto* state = GameObject::Create("s")->AddComponent<GameStateController>();
    auto* level = GameObject::Create("level")->AddComponent<LevelController>();
    level->gameModeType = GameModeType::Racing;
    auto* pub = GameObject::Create("pub")->AddComponent<PubController>();
    // Still its own default: creating the component copies nothing from the ads controller. The
    // copy comes with the frame below.
    EXPECT_TRUE(state->doShowAdsOnVehiclePickup);
    Frames(1);
    EXPECT_FALSE(state->doShowAdsOnVehiclePickup);
    EXPECT_EQ(state->CurrentSelectedMode, GameModeType::Racing);
    // Entering goes by method name through a message, leaving by a direct call. Renaming the entry
    // method means changing this string too, as the compiler won't notice it.
    pub->gameObject()->SendMessage("EnterIntoPub");
    EXPECT_TRUE(state->isCurrentlyInPub);
    pub->ExitOutofPub();
    EXPECT_FALSE(state->isCurrentlyInPub);
}

TEST_F(GameStateTest, CurrentPlayerStateChangesInOrderWithOneEventEach) {
    CurrentPlayerStruct player;
    std::vector<std::pair<S, S>> seen;  // (state, last state) at each event
    // The player is read inside the listener, so each pair shows what a subscriber sees: the new
    // state and the last state are both in place before the event is raised.
    player.onStateChanged.AddListener([&] { seen.emplace_back(player.State(), player.LastState()); });

    player.SetState(S::TPCombatMode);  // the value it has
    EXPECT_TRUE(seen.empty());
    player.SetState(S::TPShootingMode);
    player.SetState(S::Driving);
    player.SetState(S::Driving);
    // Four calls, two entries: the opening TPCombatMode and the second Driving equal the value
    // held and raise nothing. That repeat must not touch the last state either, or the check below
    // would find Driving.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(S::TPShootingMode, S::TPCombatMode));
    EXPECT_EQ(seen[1], std::make_pair(S::Driving, S::TPShootingMode));
    EXPECT_EQ(player.LastState(), S::TPShootingMode);

    // Of these four states only Driving counts as not on foot. Flying a copter and riding a horse
    // do count, so callers can't read IsOnFoot as "not in or on anything".
    struct Case {
        S state;
        bool onFoot;
    } feet[] = {{S::Driving, false}, {S::CopterFlying, true}, {S::HorseRidding, true}, {S::Swimming, true}};
    for (const auto& c : feet) {
        player.SetState(c.state);
        EXPECT_EQ(player.IsOnFoot(), c.onFoot) << int(c.state);
    }
}

TEST_F(GameStateTest, ChangeCurrentPlayerSetsTheTransformBeforeTheStateEvent) {
    auto* hero = GameObject::Create("hero")->transform();
    auto* bike = GameObject::Create("bike")->transform();
    auto* head = GameObject::Create("head")->transform();
    CurrentPlayerStruct player;
    player.ChangeCurrentPlayer(hero, S::TPCombatMode, head);
    EXPECT_EQ(player.PlayerTransform(), hero);
    EXPECT_EQ(player.ToLookAtTransform(), head);

    engine::Transform* atEvent = nullptr;
    int events = 0;
    player.onStateChanged.AddListener([&] {
        // Taken during the event: if the state were set before the transform, this would still be
        // the hero and listeners would follow the wrong object.
        atEvent = player.PlayerTransform();
        ++events;
    });
    player.ChangeCurrentPlayer(bike, S::Driving);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(atEvent, bike);
    EXPECT_EQ(player.ToLookAtTransform(), head);  // no look-at given: it stays

    // None keeps the state: only the followed transform changes.
    player.ChangeCurrentPlayer(hero, S::None);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(player.State(), S::Driving);
    EXPECT_EQ(player.PlayerTransform(), hero);
    EXPECT_EQ(player.ToLookAtTransform(), head);
}

TEST_F(GameStateTest, StateListenersMayLeaveDuringTheRaise) {
    CurrentPlayerStruct player;
    std::vector<int> calls;
    // Declared before it is assigned because the lambda captures it by reference and needs the id
    // only when it runs, after AddListener has returned.
    engine::ListenerId first = 0;
    first = player.onStateChanged.AddListener([&] {
        calls.push_back(1);
        player.onStateChanged.RemoveListener(first);
    });
    player.onStateChanged.AddListener([&] { calls.push_back(2); });
    player.SetState(S::Flying);
    player.SetState(S::Swimming);
    // The first raise gives 1 and 2, so a removal in the middle doesn't skip the next listener.
    // The second reaches only the one that stayed.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(GameStateTest, PlayerRegistryFollowsTheLastEnabledCharacter) {
    auto* registry = GameObject::Create("registry")->AddComponent<GameObjectsContainer>();
    auto* a = GameObject::Create("a")->AddComponent<PlayerCharacterScriptsContainer>();
    EXPECT_EQ(PlayerCharacterScriptsContainer::Instance(), a);
    EXPECT_EQ(registry->permanentPlayerCharacterScriptsContainer(), a);
    auto* b = GameObject::Create("b")->AddComponent<PlayerCharacterScriptsContainer>();
    EXPECT_EQ(PlayerCharacterScriptsContainer::Instance(), b);
    EXPECT_EQ(registry->permanentPlayerCharacterScriptsContainer(), b);
    // Null is ignored and b stays, so this call can't be used to empty the registry.
    registry->SetPermanentPlayerCharacterScriptsContainer(nullptr);
    EXPECT_EQ(registry->permanentPlayerCharacterScriptsContainer(), b);

    // Once the registered one is gone, the fallback copy answers while no other is active.
    b->gameObject()->SetActive(false);
    // With b and then a inactive, no enabled character is left to answer, so the check after the
    // frame tests the fallback alone.
    a->gameObject()->SetActive(false);
    engine::Destroy(b->gameObject());
    Frames(1);
    EXPECT_EQ(PlayerCharacterScriptsContainer::Instance(), nullptr);  // the copy died with b
    // Enabling a again is enough to register it; it doesn't have to be created anew.
    a->gameObject()->SetActive(true);
    EXPECT_EQ(PlayerCharacterScriptsContainer::Instance(), a);
}
