// Every mission level as the game loads it (the city's streets inside it): one running level with
// its own spawn point, and each task finishable: as many fighters woken with a kill hook as it
// counts, as many sources wired to its sub-task hook as it needs (trigger zones, a passenger
// taking her seat, a cut-scene's end), its pick-up chain as long as its target, and every place
// the player must reach inside the city and inside the mission area's warning distance.
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/timeline/PlayableDirector.hpp"
#include "missions/EnemyKilledCallBack_LC.hpp"
#include "missions/LevelController.hpp"
#include "missions/OnTriggerEventCaller.hpp"
#include "missions/PlayerZoneController.hpp"
#include "missions/TaskCompletionCallBack_LC.hpp"
#include "missions/TasksToComplete.hpp"
#include "missions/TypeWriteTextCaller.hpp"
#include "player/HealthSystem.hpp"
#include "population/PassengerController_CarBikePickAble.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::GameObject;

class MissionLevelsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(std::getenv("SKYLINE_LOG") == nullptr);
        engine::Runtime::Get().Reset();
        engine::Log::ResetCounts();
        // The gameplay scene's camera, whose brain the cut-scenes take.
        GameObject* camera = GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<engine::CameraBrain>();
        level = engine::Assets::Instantiate(GetParam());
        engine::Runtime::Get().RunFrames(1);
    }
    void TearDown() override { engine::Runtime::Get().Reset(); }

    // Objects whose persistent calls reach the hook on `task`'s object.
    std::set<const GameObject*> SubTaskSources(const TasksToComplete* task) {
        std::set<const GameObject*> sources;
        auto reaches = [&](const engine::PersistentCall& call) {
            return call.target.get() == task->gameObject() && call.component == "TaskCompletionCallBack_LC" &&
                   call.method == "CallBackFunction";
        };
        for (auto* zone : level->GetComponentsInChildren<OnTriggerEventCaller>(true)) {
            if (zone->objectTypeToGetTrigger.empty()) continue;
            for (const auto& call : zone->onTriggerEnterEvent.persistentCalls())
                if (reaches(call)) sources.insert(zone->gameObject());
        }
        for (auto* passenger : level->GetComponentsInChildren<PassengerController_CarBikePickAble>(true))
            for (const auto& call : passenger->onGetInVehicleEvent.persistentCalls())
                if (reaches(call)) sources.insert(passenger->gameObject());
        // A cut-scene's end: a signal to the hook on the object bound to its track.
        if (auto* director = task->GetComponent<engine::PlayableDirector>(); director && director->timeline())
            for (const auto& track : director->timeline()->tracks)
                for (const auto& signal : track.signals)
                    if (signal.method == "CallBackFunction" && director->GetGenericBinding(track.name) == task->gameObject() &&
                        signal.time < director->duration())
                        sources.insert(director->gameObject());
        return sources;
    }

    GameObject* level = nullptr;
};

TEST_P(MissionLevelsTest, EveryTaskCanBeFinishedInsideTheCityAndTheMissionArea) {
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    EXPECT_EQ(engine::Log::WarningCount(), 0) << "the level and the city inside it load cleanly";

    // One running level: the city's own controller leaves the running to the mission's.
    const auto controllers = level->GetComponentsInChildren<LevelController>(true);
    ASSERT_EQ(controllers.size(), 1u);
    LevelController* running = LevelController::Instance();
    ASSERT_EQ(running, controllers[0]);
    EXPECT_FALSE(running->isGenericLevel);
    ASSERT_FALSE(running->tasksToComplete.empty());
    engine::Transform* spawn = level->transform()->FindDeep("SpawnPoint");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->parent(), level->transform()) << "the player starts on the mission's own spawn point";
    EXPECT_EQ(level->transform()->Find("City") != nullptr, true) << "played in the city's streets";

    auto* zone = level->GetComponent<PlayerZoneController>();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(zone->targetObjectToGetDistanceFrom.get(), nullptr);
    EXPECT_EQ(zone->warningDistance, 700.f);
    EXPECT_EQ(zone->deadZoneDistance, 900.f);
    const engine::Vector3 centre = zone->targetObjectToGetDistanceFrom->transform()->position();
    auto insideTheArea = [&](const engine::Vector3& p, const std::string& what) {
        EXPECT_LT(engine::Distance(p, centre), zone->warningDistance) << what;
        EXPECT_LT(std::abs(p.x), 480.f) << what << " inside the city's ring road";
        EXPECT_LT(std::abs(p.z), 480.f) << what << " inside the city's ring road";
        // Something to stand on below it.
        engine::RaycastHit hit;
        EXPECT_TRUE(engine::Physics::Raycast(p + engine::Vector3(0, 2, 0), engine::Vector3(0, -1, 0), hit, 5.f,
                                             engine::Physics::kDefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore))
            << what << " over the ground";
    };
    insideTheArea(spawn->position(), "the spawn point");

    for (size_t i = 0; i < running->tasksToComplete.size(); ++i) {
        TasksToComplete* task = running->tasksToComplete[i].get();
        ASSERT_NE(task, nullptr) << i;
        SCOPED_TRACE(task->gameObject()->name);
        EXPECT_EQ(task->gameObject()->activeSelf(), i == 0) << "only the running task shows";
        EXPECT_TRUE(task->enemiesToKill > 0 || task->subTaskToComplete > 0) << "a task with something to do";
        EXPECT_NE(task->GetComponent<TypeWriteTextCaller>(), nullptr) << "briefed in the dialogue box";

        // Kills: the fighters its start wakes, each with a kill hook on its health.
        std::set<const GameObject*> woken;
        for (const auto& call : task->eventToCallOnTaskStart.persistentCalls())
            if (call.method == "Init" && call.target) woken.insert(call.target.get());
        EXPECT_EQ(static_cast<int>(woken.size()), task->enemiesToKill);
        for (const GameObject* fighter : woken) {
            auto* hook = fighter->GetComponent<EnemyKilledCallBack_LC>();
            ASSERT_NE(hook, nullptr) << fighter->name;
            ASSERT_NE(hook->healthSystem.get(), nullptr) << fighter->name;
            EXPECT_GT(hook->healthSystem->CurrentHp, 0) << fighter->name;
            insideTheArea(fighter->transform()->position(), fighter->name);
        }

        // Sub-tasks: enough distinct sources for the target, each place inside the area.
        if (task->subTaskToComplete > 0) {
            ASSERT_NE(task->GetComponent<TaskCompletionCallBack_LC>(), nullptr);
            const auto sources = SubTaskSources(task);
            EXPECT_GE(static_cast<int>(sources.size()), task->subTaskToComplete);
            for (const GameObject* source : sources) {
                if (auto* trigger = source->GetComponent<OnTriggerEventCaller>()) {
                    auto* box = source->GetComponent<engine::Collider>();
                    ASSERT_NE(box, nullptr) << source->name;
                    EXPECT_TRUE(box->isTrigger) << source->name;
                    insideTheArea(source->transform()->position(), source->name);
                    (void)trigger;
                }
            }
        }
        if (task->doContainsMultiplePointsToPick) {
            EXPECT_EQ(static_cast<int>(task->multiplePointsToPickList.size()), task->subTaskToComplete);
        }
        if (task->isTaskStartWithCutScene) {
            EXPECT_NE(task->GetComponent<engine::PlayableDirector>(), nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionLevelsTest, ::testing::Values("Level1", "Level2", "Level3", "Level4"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
