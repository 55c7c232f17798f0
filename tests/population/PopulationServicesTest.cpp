/*
 * Checks weapon switching, population limits and loading from scene data on bare objects built in
 * code. The runtime is reset before and after each test, so a manager made in one test can't
 * supply limits to the next.
 */
#include "engine/Assets.hpp"
#include "engine/Json.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIContoller.hpp"
#include "player/HandWeaponsContainer.hpp"

#include <gtest/gtest.h>

using engine::GameObject;

class PopulationServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }
};

TEST_F(PopulationServicesTest, HandWeaponsKeepOnlyTheChosenOneActive) {
    auto* holder = GameObject::Create("npc")->AddComponent<HandWeaponsContainer>();
    std::vector<GameObject*> weapons;
    for (const char* n : {"bat", "knife", "pipe"}) {
        weapons.push_back(GameObject::Create(n));
        holder->handWeaponsList.emplace_back(weapons.back());
    }
    holder->handWeaponsList.emplace_back(nullptr);  // an empty slot is skipped
    // The cases run in turn on one holder, so choosing 0 after 1 must also switch the knife off.
    // Index 3 is the empty slot, while -1 and 7 lie outside the list: these leave all three
    // weapons off, yet the number is still stored as chosen.
    struct Case {
        int chosen;
        std::vector<bool> active;
    } cases[] = {{1, {false, true, false}}, {0, {true, false, false}}, {3, {false, false, false}},
                 {-1, {false, false, false}}, {7, {false, false, false}}};
    for (const auto& c : cases) {
        // The method is found by its name at run time, so renaming it fails here and not at
        // compile time.
        holder->gameObject()->SendMessage("EnableWeapon", c.chosen);
        EXPECT_EQ(holder->currentHandWeapon, c.chosen);
        for (size_t i = 0; i < weapons.size(); ++i) EXPECT_EQ(weapons[i]->activeSelf(), c.active[i]) << c.chosen;
    }
}

TEST_F(PopulationServicesTest, LimitsAndLayerCountComeFromTheManager) {
    auto* brain = GameObject::Create("npc")->AddComponent<AIAdvanceController>();
    // With no manager present the brain falls back to 9; the same brain must give 11 once a
    // manager exists, so the count can't be fixed at creation.
    EXPECT_EQ(brain->totalNumberOfLayers(), 9);
    auto* manager = GameObject::Create("ai")->AddComponent<AIContoller>();
    manager->totalNumberOfAICharacterLayers = 11;
    // The vehicle limit comes first and the human limit second, whatever order the method's name
    // suggests.
    manager->SetMaxHumanAndPublicValues(4, 7);
    EXPECT_EQ(manager->maxVehicles, 4);
    EXPECT_EQ(manager->maxHumans, 7);
    EXPECT_EQ(brain->totalNumberOfLayers(), 11);
}

TEST_F(PopulationServicesTest, TheBrainKeepsTheUnitStateDataNames) {
    // The state is given by its enum name, and "calm" leaves it out to show that the default is
    // IDLE.
    const engine::Json objects = engine::Json::parse(R"([
        {"name": "npc", "components": [{"type": "AIAdvanceController", "enemyState": "KNOCKDOWN"}]},
        {"name": "calm", "components": [{"type": "AIAdvanceController"}]}])");
    engine::Assets::BuildObjects(objects, "inline", engine::Runtime::Get().activeSceneHandle());
    EXPECT_EQ(GameObject::Find("npc")->GetComponent<AIAdvanceController>()->enemyState, UNITSTATE::KNOCKDOWN);
    EXPECT_EQ(GameObject::Find("calm")->GetComponent<AIAdvanceController>()->enemyState, UNITSTATE::IDLE);
}
