#pragma once
// The running level on every level template. Its tasks come with the missions; for now
// it holds what the core reads and sets the game mode when it starts.
#include "core/EnumsClass.hpp"
#include "core/Singleton.hpp"

#include <vector>

class TasksToComplete;

class LevelController : public Singleton<LevelController> {
    SKY_COMPONENT(LevelController, Singleton<LevelController>)
public:
    GameModeType gameModeType = GameModeType::OpenWorld;
    // Marks the generic open-world level.
    bool isGenericLevel = false;
    int currentTaskIndex = 0;
    // The level's tasks in the order they are done.
    std::vector<engine::Ref<TasksToComplete>> tasksToComplete;

    // The running task; null when the index is outside the list or the slot is empty.
    TasksToComplete* GetCurrentTask() const;

    void Start() override;
};
