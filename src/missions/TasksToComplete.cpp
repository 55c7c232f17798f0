/*
 * Runs one task of a level from its start through the counting of kills and sub-tasks to its
 * completion. StartTask places the player, fires the start event and refreshes the feature locks,
 * while Start sets HUD, radar and music for either a cut-scene or play. The counting callbacks
 * raise a counter and then compare both counters with their targets. On a match the completion
 * events fire and LevelController is told, either at once or after a wait for the loading image.
 * From then on isTaskCompleted turns further checks away.
 */
#include "missions/TasksToComplete.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Value.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/timeline/PlayableDirector.hpp"
#include "missions/QuorvexSystem.hpp"
#include "missions/TypeWritterController.hpp"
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
    r.Field("doContainsMultiplePointsToPick", &T::doContainsMultiplePointsToPick);
    r.Field("multiplePointsToPickList", &T::multiplePointsToPickList);
    r.Method("StartTask", &T::StartTask);
    r.Method("EnemyKilledCallBack", &T::EnemyKilledCallBack);
    r.Method("SubTaskCompletedCallBack", &T::SubTaskCompletedCallBack);
    r.Method("CheckTaskCompletionCondition", &T::CheckTaskCompletionCondition);
    r.Method("PointPickedUpCallBack", &T::PointPickedUpCallBack);
    r.Method("PlayPunchSFX", &T::PlayPunchSFX);
    r.Method("PlayKickSFX", &T::PlayKickSFX);
    r.Method("PlaySFX", &T::PlaySFX);
    // A value that has no text form is passed on as an empty string; the call is not skipped.
    r.MethodFn("PrintText", [](T& self, const engine::Value& v) {
        self.PrintText(engine::ValueToString(v).value_or(std::string()));
    });
}

// Sends both counters with their targets, so each entry shows how far the task had come. "task
// counted" is written after the increment but before the check, so its completed value is the one
// from before that count.
void TasksToComplete::Note(const char* what) const {
    engine::Report::Note(what, {{"task", gameObject()->name},
                                {"enemiesKilled", enemiesKilled},
                                {"enemiesToKill", enemiesToKill},
                                {"subTaskCompleted", subTaskCompleted},
                                {"subTaskToComplete", subTaskToComplete},
                                {"completed", isTaskCompleted}});
}

// The player is moved before the start event, so listeners already find him in place. Unlocking
// has to come before restricting, because the covers are set from the flags that the unlocking
// writes; swapped, they would show the state from before this start.
void TasksToComplete::StartTask() {
    CheckToAssignPlayerPositionOnNextTask();
    eventToCallOnTaskStart.Invoke();
    CheckLockedFeaturesToUnlock();
    CheckLockedFeaturesToRestrict();
    Note("task started");
}

namespace {
UIObjectsContainer* Hud() { return UIObjectsContainer::Instance(); }

// An unassigned reference is passed over, so callers need not test each HUD slot or point
// themselves.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* go = object.get()) go->SetActive(shown);
}
}  // namespace

void TasksToComplete::Awake() {
    // The cut-scene's camera shots go to the rig's brain on the main camera.
    auto* director = GetComponent<engine::PlayableDirector>();
    if (!director || !director->timeline()) return;
    CM_CameraController* rig = CM_CameraController::Instance();
    engine::Camera* camera = rig ? rig->mainCamera.get() : nullptr;
    auto* brain = camera ? camera->GetComponent<engine::CameraBrain>() : nullptr;
    if (!brain) return;
    // Camera tracks are bound by their name; tracks of other kinds keep the bindings they have.
    for (const auto& track : director->timeline()->tracks)
        if (track.kind == engine::TimelineTrackKind::Camera) director->SetGenericBinding(track.name, brain);
}

void TasksToComplete::Start() {
    UIObjectsContainer* ui = Hud();
    if (ui) SetShown(ui->skipCutScenePanel, false);
    if (isTaskStartWithCutScene) {
        if (ui) SetShown(ui->TouchControlsMainCanvas, false);
        if (QuorvexSystem* radar = QuorvexSystem::Instance()) radar->EnableSystem(false);
        // The handle is kept so that MarkCompleted can stop the routine if the task ends before
        // the panel is due.
        cutSceneCoroutineReference = StartCoroutine(ShowCutScenePanel());
        // The queued function captures nothing and looks the audio player up when it runs, so it
        // does not depend on this task still existing by then.
        engine::MainThreadQueue::Enqueue([] {
            if (Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer()) audio->ResumeFightingMusic();
        });
        Note("cut-scene started");
    } else {
        if (ui) SetShown(ui->TouchControlsMainCanvas, true);
        if (QuorvexSystem* radar = QuorvexSystem::Instance()) radar->EnableSystem(true);
        if (Skarnel::AudioPlayer* audio = GlobalAudioPlayer::audioPlayer()) audio->PauseFightingMusic();
    }
    GameSignals::PopulationCapsRequested().Invoke(doInstantiatePublic);
    if (doContainsMultiplePointsToPick) {
        // Only the first point stays visible; PointPickedUpCallBack reveals the following ones one
        // at a time.
        for (const auto& point : multiplePointsToPickList) SetShown(point, false);
        if (!multiplePointsToPickList.empty()) SetShown(multiplePointsToPickList.front(), true);
    }
}

engine::Routine TasksToComplete::ShowCutScenePanel() {
    co_await engine::WaitForSeconds(kSkipPanelDelay);
    // Tested again after the delay, since the task's object may have been hidden in the meantime.
    if (!isTaskStartWithCutScene || !gameObject()->activeInHierarchy()) co_return;
    if (UIObjectsContainer* ui = Hud()) SetShown(ui->skipCutScenePanel, true);
    Note("skip panel shown");
}

// Works from the count already raised. With three points the first pick-up gives i = 1, which
// hides point 0 and shows point 1; the second hides 1 and shows 2; the third gives i = 3, out of
// range, and changes nothing.
void TasksToComplete::PointPickedUpCallBack() {
    const int i = subTaskCompleted;
    if (i <= 0 || i >= static_cast<int>(multiplePointsToPickList.size())) return;
    SetShown(multiplePointsToPickList[static_cast<size_t>(i - 1)], false);
    SetShown(multiplePointsToPickList[static_cast<size_t>(i)], true);
}

void TasksToComplete::CheckLockedFeaturesToRestrict() {
    UIObjectsContainer* ui = Hud();
    if (!ui) return;
    // Each cover lies over its button while the feature is locked.
    SetShown(ui->openInvectoryRestrictionButton, !PlayerPrefsHandler::IsOpenInventoryFeatureUnLocked());
    for (const auto& cover : ui->mobileButtonRestrictionButton) SetShown(cover, !PlayerPrefsHandler::IsMobileFeatureUnLocked());
    SetShown(ui->mapRestrictionButton, !PlayerPrefsHandler::IsMapFeatureUnLocked());
    SetShown(ui->flyingRestrictionButton, !PlayerPrefsHandler::IsFlyingFeatureUnLocked());
    SetShown(ui->webThrowRestrictionButton, !PlayerPrefsHandler::IsRopeThrowFeatureUnLocked());
}

void TasksToComplete::PlayPunchSFX() { GlobalAudioPlayer::PlaySFX("DefaultHit"); }
void TasksToComplete::PlayKickSFX() { GlobalAudioPlayer::PlaySFX("HeavyHit"); }
void TasksToComplete::PlaySFX(const std::string& soundName) { GlobalAudioPlayer::PlaySFX(soundName); }

void TasksToComplete::PrintText(const std::string& text, const engine::AudioClipPtr& clip) {
    if (TypeWritterController* box = TypeWritterController::Instance()) box->PrintText(text, clip);
}

void TasksToComplete::PrintTextArray(const std::vector<std::string>& texts, const std::vector<engine::AudioClipPtr>& clips) {
    if (TypeWritterController* box = TypeWritterController::Instance()) box->PrintTextArray(texts, clips);
}

void TasksToComplete::MarkCompleted() {
    isTaskCompleted = true;
    if (isTaskStartWithCutScene) {
        if (UIObjectsContainer* ui = Hud()) SetShown(ui->skipCutScenePanel, false);
        // Without this a cut-scene task finished during the delay could still bring up the skip
        // panel.
        StopCoroutine(cutSceneCoroutineReference);
    }
    Note("task completed");
}

// Moves the player to the task's own position and rotation. A task with no such position leaves
// him where the previous one ended.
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

// The counter goes on rising after completion; it is the check that then returns early.
void TasksToComplete::EnemyKilledCallBack() {
    ++enemiesKilled;
    Note("task counted");
    CheckTaskCompletionCondition();
}

void TasksToComplete::SubTaskCompletedCallBack() {
    ++subTaskCompleted;
    Note("task counted");
    CheckTaskCompletionCondition();
    // Has to follow the increment, since the point to show is chosen by the new count. It also
    // comes after the check, so in the no-wait case the completion events have fired before the
    // points change.
    if (doContainsMultiplePointsToPick) PointPickedUpCallBack();
}

// Both targets must be met together, and a target of 0 is met from the start: with 3 enemies and 0
// sub-tasks the third kill completes the task.
void TasksToComplete::CheckTaskCompletionCondition() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    HealthSystem* health = player ? player->healthSystem.get() : nullptr;
    // A dead player cannot complete a task, while a player without a health system counts as
    // alive. The counts stay raised when the check is turned away here.
    if (!player || (health && health->isDead()) || isTaskCompleted) return;
    // Exact: a count past its target never completes the task.
    if (enemiesKilled != enemiesToKill || subTaskCompleted != subTaskToComplete) return;
    if (doFadeInOutAuto_OnTaskCompletion)
        if (FadeInOutController* fader = FadeInOutController::Instance())
            fader->AutoFadeInOut(1.f, waitTimeToCallTaskComplete, true);
    if (waitTimeToCallTaskComplete == 0.f) {
        // Marked before the events, so a listener that reports another kill or sub-task is turned
        // away by the check and cannot complete the task a second time.
        MarkCompleted();
        eventToCallOnTaskCompletionBeforeDelay.Invoke();
        eventToCallOnTaskCompletionAfterDelay.Invoke();
        if (LevelController* level = LevelController::Instance()) level->CheckOnTaskCompletion();
        return;
    }
    // In the delayed case this event fires before the task is marked completed; the marking is
    // done by the routine started below.
    eventToCallOnTaskCompletionBeforeDelay.Invoke();
    StopCoroutine(OnCompleteWaitTimeCoroutine);
    OnCompleteWaitTimeCoroutine = StartCoroutine(SendEventsToTaskIsCompleted());
}

// Second half of a delayed completion. The wait is not timed here: waitTimeToCallTaskComplete goes
// to the fader, and this routine polls each fixed step until the loading image is enabled.
engine::Routine TasksToComplete::SendEventsToTaskIsCompleted() {
    MarkCompleted();
    for (;;) {
        GameStateController* state = GameStateController::Instance();
        // Tested before the first wait, so an image that is already up lets the routine go
        // straight on. A missing GameStateController keeps it waiting.
        if (state && state->IsLoadingImageEnabled()) break;
        co_await engine::WaitForFixedUpdate();
    }
    // Same order as without a delay: listeners act before the level checks for what follows.
    eventToCallOnTaskCompletionAfterDelay.Invoke();
    if (LevelController* level = LevelController::Instance()) level->CheckOnTaskCompletion();
}
