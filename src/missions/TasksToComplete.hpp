#pragma once
// One task of a level: kills and finished sub-tasks counted against two targets; when both
// meet them exactly the task fades to the loading panel and, once it shows, the level moves
// on. A task may put the player somewhere when it starts and fires designer-wired events.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "vehicles/ILevelOwner.hpp"

class TasksToComplete : public engine::Component, public ILevelOwner {
    SKY_COMPONENT(TasksToComplete, engine::Component)
public:
    // The task opens with a cut-scene (the fighting music is not paused then).
    bool isTaskStartWithCutScene = false;
    // The city is populated during the task.
    bool doInstantiatePublic = true;
    std::string TaskName;
    std::string TaskDescription;
    bool isTaskCompleted = false;
    // On completion only this component is disabled, not the task's object.
    bool donotDisableObject = false;
    // 0 completes at once; otherwise the real seconds of black before the loading panel's
    // continue button, and the completion waits for the panel.
    float waitTimeToCallTaskComplete = 1.5f;
    bool doFadeInOutAuto_OnTaskCompletion = true;
    engine::Ref<engine::Transform> playerPositionToAssign;
    int subTaskToComplete = 0;
    int enemiesToKill = 0;
    int subTaskCompleted = 0;
    int enemiesKilled = 0;
    engine::Event<> eventToCallOnTaskCompletionBeforeDelay;
    engine::Event<> eventToCallOnTaskCompletionAfterDelay;
    engine::Event<> eventToCallOnTaskStart;

    void StartTask();
    void EnemyKilledCallBack();
    void SubTaskCompletedCallBack();
    void CheckTaskCompletionCondition();
    void CheckToAssignPlayerPositionOnNextTask();
    void CheckLockedFeaturesToUnlock();

    void Start() override;

private:
    engine::RoutineHandle OnCompleteWaitTimeCoroutine;
    engine::Routine SendEventsToTaskIsCompleted();
    void Note(const char* what) const;
};
