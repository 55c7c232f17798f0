#pragma once
// The running level on every level template: sets the game mode, runs the level's tasks one
// after another and, after the last, advances the saved level counters, shows the mission-
// passed text with its reward and hands the next level to the game flow.
#include "core/base/EnumsClass.hpp"
#include "core/base/Singleton.hpp"
#include "engine/Routine.hpp"
#include "vehicles/ILevelOwner.hpp"

#include <vector>

class TasksToComplete;

class LevelController : public Singleton<LevelController>, public ILevelOwner {
    SKY_COMPONENT(LevelController, Singleton<LevelController>)
public:
    GameModeType gameModeType = GameModeType::OpenWorld;
    // Marks the generic open-world level.
    bool isGenericLevel = false;
    float levelCompleteReward = 25000.f;
    int currentTaskIndex = 0;
    // The level's tasks in the order they are done.
    std::vector<engine::Ref<TasksToComplete>> tasksToComplete;

    // The running task; null when the index is outside the list or the slot is empty.
    TasksToComplete* GetCurrentTask() const;
    void StartCurrentTask();
    // A kill hook's report: counts for the current task only.
    void EnemyKilled();
    void SubTaskCompleted();
    // Moves on after the current task completed: the next task, or the level's end.
    void CheckOnTaskCompletion();

    void Awake() override;
    void Start() override;

    // A stunt or racing level passed puts the player back this long after.
    static constexpr float kSideLevelReturnDelay = 0.5f;

private:
    void LevelEnd();
    void MissionPassed();
    void ReturnPlayerFromSideLevel();
    engine::Routine ReturnPlayerAfterDelay();
};
