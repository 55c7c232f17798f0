#pragma once
// One task of a level: kills and finished sub-tasks counted against two targets; when both
// meet them exactly the task fades to the loading panel and, once it shows, the level moves
// on. A task may put the player somewhere when it starts, open with a cut-scene (its skip
// panel comes 8 s in), show a chain of points to pick up one at a time, and fires
// designer-wired events.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "engine/audio/AudioClip.hpp"
#include "vehicles/ILevelOwner.hpp"

#include <string>
#include <vector>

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
    // The sub-tasks are a chain of pick-up points shown one at a time.
    bool doContainsMultiplePointsToPick = false;
    std::vector<engine::Ref<engine::GameObject>> multiplePointsToPickList;

    // Game seconds from a cut-scene task's first frame to its skip panel.
    static constexpr float kSkipPanelDelay = 8.f;

    void StartTask();
    void EnemyKilledCallBack();
    void SubTaskCompletedCallBack();
    void CheckTaskCompletionCondition();
    void CheckToAssignPlayerPositionOnNextTask();
    void CheckLockedFeaturesToUnlock();
    void CheckLockedFeaturesToRestrict();
    void PointPickedUpCallBack();

    // Cut-scene and animation events.
    void PlayPunchSFX();
    void PlayKickSFX();
    void PlaySFX(const std::string& soundName);
    void PrintText(const std::string& text, const engine::AudioClipPtr& clip = nullptr);
    void PrintTextArray(const std::vector<std::string>& texts, const std::vector<engine::AudioClipPtr>& clips = {});

    void Awake() override;
    void Start() override;

private:
    engine::RoutineHandle OnCompleteWaitTimeCoroutine;
    engine::RoutineHandle cutSceneCoroutineReference;
    engine::Routine SendEventsToTaskIsCompleted();
    engine::Routine ShowCutScenePanel();
    void MarkCompleted();
    void Note(const char* what) const;
};
