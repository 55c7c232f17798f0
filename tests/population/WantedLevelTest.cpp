// The wanted level: stars from kills, the caps of each level, decay after a quiet minute,
// evasion, and the killed counts of the waves.
#include "core/CoreTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "population/AIVehicle.hpp"
#include "population/PoliceChaseController.hpp"

namespace {

// Drives a PoliceChaseController by hand and reads its public fields. Kills reported through
// OnKillCallBack are spent on stars, and what is left over stays in sessionKills. Stars leave one
// at a time through CheckToRemoveStar or RemoveStar, or together through PlayerAvadedFromPolice.
// The decay test has to run frames between its calls, because the fall of a star depends on game
// time.
class WantedLevelTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        chase_ = engine::GameObject::Create("Managers")->AddComponent<PoliceChaseController>();
    }
    PoliceChaseController* chase_ = nullptr;
};

TEST_F(WantedLevelTest, KillsBuyStarsAtTheTablesThresholds) {
    const struct {
        std::vector<int> reports;
        int stars, sessionKills, maxVehicles, maxMen;
    } cases[] = {
        {{2}, 0, 2, 0, 0},
        {{3}, 1, 0, 0, 2},
        {{13}, 2, 1, 1, 3},  // 13 - 3 = 10 >= 9, 10 - 9 = 1 < 18
        {{1, 1, 1, 9}, 2, 0, 1, 3},
        {{30}, 3, 0, 2, 4},
        {{100}, 5, 0, 3, 5},
        {{100, 77}, 5, 77, 3, 5},  // at five stars kills only add up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reports));
        // One controller serves all the cases, so its counters go back to zero by hand and the
        // caps are recomputed for zero stars before the first report.
        chase_->currentStars = chase_->sessionKills = chase_->totalKills = 0;
        chase_->UpdateMaxChaseValues();
        int total = 0;
        for (int k : c.reports) {
            chase_->OnKillCallBack(k);
            total += k;
        }
        EXPECT_EQ(chase_->currentStars, c.stars);
        EXPECT_EQ(chase_->sessionKills, c.sessionKills);
        // totalKills also keeps the kills that stars have used up: a report of 13 leaves 1 in
        // sessionKills but 13 here.
        EXPECT_EQ(chase_->totalKills, total);
        EXPECT_EQ(chase_->maxPoliceVehiclesToChase, c.maxVehicles);
        EXPECT_EQ(chase_->maxPoliceMenToChase, c.maxMen);
    }
}

TEST_F(WantedLevelTest, AStarFallsAMinuteAfterTheLaterOfTheLastChangeAndTheLastKill) {
    chase_->OnKillCallBack(12);  // two stars at t = 0
    ASSERT_EQ(chase_->currentStars, 2);
    Frames(30 * 60);
    chase_->OnKillCallBack(1);  // a kill at 30 s
    Frames(35 * 60);            // 65 s: a minute since the change, not since the kill
    chase_->CheckToRemoveStar();
    EXPECT_EQ(chase_->currentStars, 2);
    // The kill at 30 s is the later mark, so the star may fall from 90 s on, and 95 s is past
    // that.
    Frames(30 * 60);  // 95 s
    chase_->CheckToRemoveStar();
    EXPECT_EQ(chase_->currentStars, 1);
    chase_->CheckToRemoveStar();
    EXPECT_EQ(chase_->currentStars, 1) << "the next star waits a minute after this change";
    // The last change was at 95 s, so these 61 s bring the clock to 156 s, just past the minute.
    Frames(61 * 60);
    chase_->CheckToRemoveStar();
    EXPECT_EQ(chase_->currentStars, 0);
    chase_->CheckToRemoveStar();
    EXPECT_EQ(chase_->currentStars, 0) << "never below zero";
}

TEST_F(WantedLevelTest, KilledWaveCountsClearWhenTheLevelReachesZeroAndEvasionSendsPoliceHome) {
    chase_->OnKillCallBack(30);  // three stars
    chase_->policeVehiclesChasingKilled = 2;
    chase_->policeMenChasingKilled = 4;
    chase_->RemoveStar();
    EXPECT_EQ(chase_->policeMenChasingKilled, 4) << "kept while stars remain";

    engine::GameObject* car = engine::GameObject::Create("Police Vehicle 1");
    auto* driver = car->AddComponent<AIVehicle>();
    driver->vehicleStatus = VehicleStatus::Chasing;
    driver->forwardSpeed = 4;
    chase_->policeVehiclesInstancedList.emplace_back(car);
    // The empty entry checks that evasion gets past a null in the list.
    // ValidatePoliceVehicleListData then drops it, which leaves the one car.
    chase_->policeVehiclesInstancedList.emplace_back(nullptr);
    chase_->PlayerAvadedFromPolice();
    EXPECT_EQ(chase_->currentStars, 0);
    EXPECT_EQ(driver->vehicleStatus, VehicleStatus::AI);
    EXPECT_EQ(driver->forwardSpeed, 1);
    EXPECT_EQ(chase_->policeVehiclesChasingKilled, 0);
    EXPECT_EQ(chase_->policeMenChasingKilled, 0);
    EXPECT_EQ(chase_->nextKillCountToAddStar, 3);
    chase_->ValidatePoliceVehicleListData();
    EXPECT_EQ(chase_->policeVehiclesInstancedList.size(), 1u);
}

}  // namespace
