// The spawner's pools: filled to their caps and no further, loads counted when they complete,
// a missing template given up, the gangster shares, and a car at the end of the lanes going
// back to its pool without growing it.
#include "core/CoreTestSupport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/CreateAI.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/PoliceChaseController.hpp"

namespace {

using engine::GameObject;

class PopulationSpawnerTest : public CoreTest {
protected:
    void SetUp() override {
        root_ = engine::Assets::Root();
        CoreTest::SetUp();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/population"));
        GameObject::Create("Player")->AddComponent<PlayerCharacterScriptsContainer>();
        GameObject* managers = GameObject::Create("Managers");
        population_ = managers->AddComponent<AIContoller>();
        managers->AddComponent<PoliceChaseController>();
        population_->SetMaxHumanAndPublicValues(3, 8);
        population_->vehiclesPrefabsStrings = {"PoolCar", "NoSuchCar"};
        population_->humansPrefabsStrings = {"Walker", "Gangster", "Shooter"};
        spawner_ = managers->AddComponent<CreateAI>();
    }
    int Named(const std::string& prefix) const {
        int n = 0;
        for (auto& h : population_->humansInstancedList) n += h && std::string(h->name).rfind(prefix, 0) == 0;
        return n;
    }
    // Later tests in this program load the shipped assets from the root they found.
    void TearDown() override {
        CoreTest::TearDown();
        engine::Assets::SetRoot(root_);
    }
    std::string root_;
    AIContoller* population_ = nullptr;
    CreateAI* spawner_ = nullptr;
};

TEST_F(PopulationSpawnerTest, PoolsFillToTheirCapsInactiveWithGangstersWithinTheirSharesAndAMissingTemplateGivenUp) {
    const int errorsBefore = engine::Log::ErrorCount();
    Frames(240);
    EXPECT_EQ(population_->CurrentInstantiatedVehiclesCount, 3);
    EXPECT_EQ(population_->vehicleInstancedList.size(), 3u) << "a failed load took no place in the pool";
    EXPECT_EQ(population_->CurrentInstantiatedHumansCount, 8);
    EXPECT_EQ(population_->humansInstancedList.size(), 8u);
    for (auto& v : population_->vehicleInstancedList) EXPECT_FALSE(v->activeSelf());
    for (auto& h : population_->humansInstancedList) EXPECT_FALSE(h->activeSelf());
    EXPECT_EQ(spawner_->pendingVehicleLoads(), 0);
    EXPECT_EQ(spawner_->pendingHumanLoads(), 0);
    EXPECT_LE(engine::Log::ErrorCount() - errorsBefore, CreateAI::kMaxLoadFailures) << "the missing car asked for a few times only";
    EXPECT_LE(Named("Gangster"), 1) << "8 x 15 % = 1";
    EXPECT_LE(Named("Shooter"), 1);
    EXPECT_GE(Named("Walker"), 6);

    // The shares follow the live pool: a gangster destroyed elsewhere frees its place.
    population_->CurrentInstantiatedGangstersCount = 1;
    for (auto& h : population_->humansInstancedList)
        if (std::string(h->name).rfind("Gangster", 0) == 0) engine::Destroy(h.get());
    Frames(1);
    spawner_->RecountGangsters();
    EXPECT_EQ(population_->CurrentInstantiatedGangstersCount, 0);
    EXPECT_EQ(population_->CurrentInstantiatedGangstersShooterCount, Named("Shooter"));
}

TEST_F(PopulationSpawnerTest, ACarAtTheEndOfTheLanesGoesBackToThePoolWithoutGrowingItOrTheCap) {
    Frames(240);
    ASSERT_EQ(population_->vehicleInstancedList.size(), 3u);
    GameObject* pooled = population_->vehicleInstancedList[0].get();
    pooled->GetComponent<DistanceFromPlayerController>()->isAIGeneratedByCreateAI = true;
    pooled->SetActive(true);
    population_->currentVehicles = 1;
    pooled->GetComponent<AIVehicle>()->AIVehiclePostUpdate();  // no lane target: off the lanes
    EXPECT_FALSE(pooled->activeSelf());
    EXPECT_EQ(population_->currentVehicles, 0) << "counted back as the culling does";
    EXPECT_EQ(population_->maxVehicles, 3);
    EXPECT_EQ(population_->vehicleInstancedList.size(), 3u);

    // A car from elsewhere joins a pool with room once, and never twice.
    population_->SetMaxHumanAndPublicValues(4, 8);
    GameObject* stray = engine::Assets::Instantiate("PoolCar", {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
    auto* driver = stray->GetComponent<AIVehicle>();
    spawner_->SetEnabled(false);  // no refill meanwhile
    for (int i = 0; i < 2; ++i) {
        stray->SetActive(true);
        driver->AIVehiclePostUpdate();
        EXPECT_FALSE(stray->activeSelf());
    }
    EXPECT_EQ(population_->vehicleInstancedList.size(), 4u);
    EXPECT_EQ(population_->CurrentInstantiatedVehiclesCount, 4);
    EXPECT_EQ(population_->maxVehicles, 4);
}

}  // namespace
