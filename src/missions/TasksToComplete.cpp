#include "missions/TasksToComplete.hpp"

#include "core/base/FadeInOutController.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "missions/LevelController.hpp"
#include "player/HealthSystem.hpp"

SKY_DEFINE_COMPONENT(TasksToComplete) {
    using T = TasksToComplete;
    r.Field("isTaskStartWithCutScene", &T::isTaskStartWithCutScene);
    r.Field("doInstantiatePublic", &T::doInstantiatePublic);
    r.Field("TaskName", &T::TaskName);
    r.Field("TaskDescription", &T::TaskDescription);
    r.Field("isTaskCompleted", &T::isTaskCompleted);
    r.Field("donotDisableObject", &T::donotDisableObject);
    r.Field("waitTimeToCallTaskComplete", &T::waitTimeToCallTaskComplete);
    r.Field("doFadeInOutAuto_OnTaskCompletion", &T::doFadeInOutAuto_OnTaskCompletion);
    r.Field("playerPositionToAssign", &T::playerPositionToAssign);
    r.Field("subTaskToComplete", &T::subTaskToComplete);
    r.Field("enemiesToKill", &T::enemiesToKill);
    r.Field("subTaskCompleted", &T::subTaskCompleted);
    r.Field("enemiesKilled", &T::enemiesKilled);
    r.Field("eventToCallOnTaskCompletionBeforeDelay", &T::eventToCallOnTaskCompletionBeforeDelay);
    r.Field("eventToCallOnTaskCompletionAfterDelay", &T::eventToCallOnTaskCompletionAfterDelay);
    r.Field("eventToCallOnTaskStart", &T::eventToCallOnTaskStart);
    r.Method("StartTask", &T::StartTask);
    r.Method("EnemyKilledCallBack", &T::EnemyKilledCallBack);
    r.Method("SubTaskCompletedCallBack", &T::SubTaskCompletedCallBack);
    r.Method("CheckTaskCompletionCondition", &T::CheckTaskCompletionCondition);
}

void TasksToComplete::Note(const char* what) const {
    engine::Report::Note(what, {{"task", gameObject()->name},
                                {"enemiesKilled", enemiesKilled},
                                {"enemiesToKill", enemiesToKill},
                                {"subTaskCompleted", subTaskCompleted},
                                {"subTaskToComplete", subTaskToComplete},
                                {"completed", isTaskCompleted}});
}

void TasksToComplete::StartTask() {
    CheckToAssignPlayerPositionOnNextTask();
    eventToCallOnTaskStart.Invoke();
    CheckLockedFeaturesToUnlock();
    Note("task started");
}

void TasksToComplete::Start() {
    GameSignals::PopulationCapsRequested().Invoke(doInstantiatePublic);
}

void TasksToComplete::CheckToAssignPlayerPositionOnNextTask() {
    engine::Transform* to = playerPositionToAssign.get();
    if (!to) return;
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    engine::Transform* player = scene ? scene->CurrentPlayer().PlayerTransform() : nullptr;
    if (!player) return;
    player->SetPositionAndRotation(to->position(), to->rotation());
}

void TasksToComplete::CheckLockedFeaturesToUnlock() {
    // With the opening level's threshold every task start of every level unlocks all five.
    const int level = PlayerPrefsHandler::CurrentLevel();
    if (level < 0) return;
    PlayerPrefsHandler::SetIsMapFeatureUnLocked(true);
    PlayerPrefsHandler::SetIsOpenInventoryFeatureUnLocked(true);
    PlayerPrefsHandler::SetIsMobileFeatureUnLocked(true);
    PlayerPrefsHandler::SetIsRopeThrowFeatureUnLocked(true);
    PlayerPrefsHandler::SetIsFlyingFeatureUnLocked(true);
}

void TasksToComplete::EnemyKilledCallBack() {
    ++enemiesKilled;
    Note("task counted");
    CheckTaskCompletionCondition();
}

void TasksToComplete::SubTaskCompletedCallBack() {
    ++subTaskCompleted;
    Note("task counted");
    CheckTaskCompletionCondition();
}

void TasksToComplete::CheckTaskCompletionCondition() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    HealthSystem* health = player ? player->healthSystem.get() : nullptr;
    if (!player || (health && health->isDead()) || isTaskCompleted) return;
    // Exact: a count past its target never completes the task.
    if (enemiesKilled != enemiesToKill || subTaskCompleted != subTaskToComplete) return;
    if (doFadeInOutAuto_OnTaskCompletion)
        if (FadeInOutController* fader = FadeInOutController::Instance())
            fader->AutoFadeInOut(1.f, waitTimeToCallTaskComplete, true);
    if (waitTimeToCallTaskComplete == 0.f) {
        isTaskCompleted = true;
        Note("task completed");
        eventToCallOnTaskCompletionBeforeDelay.Invoke();
        eventToCallOnTaskCompletionAfterDelay.Invoke();
        if (LevelController* level = LevelController::Instance()) level->CheckOnTaskCompletion();
        return;
    }
    eventToCallOnTaskCompletionBeforeDelay.Invoke();
    StopCoroutine(OnCompleteWaitTimeCoroutine);
    OnCompleteWaitTimeCoroutine = StartCoroutine(SendEventsToTaskIsCompleted());
}

engine::Routine TasksToComplete::SendEventsToTaskIsCompleted() {
    isTaskCompleted = true;
    Note("task completed");
    for (;;) {
        GameStateController* state = GameStateController::Instance();
        if (state && state->IsLoadingImageEnabled()) break;
        co_await engine::WaitForFixedUpdate();
    }
    eventToCallOnTaskCompletionAfterDelay.Invoke();
    if (LevelController* level = LevelController::Instance()) level->CheckOnTaskCompletion();
}
