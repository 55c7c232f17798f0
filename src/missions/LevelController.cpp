/*
 * Runs a level as a sequence of tasks and carries the result into the saved progress. Start
 * launches the task at currentTaskIndex, kill and sub-task reports are forwarded to that task, and
 * CheckOnTaskCompletion retires it once its isTaskCompleted is set and starts the next. When the
 * index reaches the end of the list, LevelEnd advances the saved counter of the game mode, and
 * MissionPassed signals the pass and shows the reward. The steps share currentTaskIndex, so it
 * moves only after the finished task has been put away and reported.
 */
#include "missions/LevelController.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/CoroutineExtensions.hpp"
#include "core/base/Extensions.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "core/scene/waitAndDestroy.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/ui/Text.hpp"
#include "missions/AddCoinsOnObjectDisable.hpp"
#include "missions/TasksToComplete.hpp"
#include "missions/TypeWritterController.hpp"
#include "missions/UIController.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerSelectionController.hpp"
#include "services/GameAnalyticsController.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(LevelController) {
    Singleton<LevelController>::ReflectSingleton(r);
    r.Field("gameModeType", &LevelController::gameModeType);
    r.Field("isGenericLevel", &LevelController::isGenericLevel);
    r.Field("levelCompleteReward", &LevelController::levelCompleteReward);
    r.Field("currentTaskIndex", &LevelController::currentTaskIndex);
    r.Field("tasksToComplete", &LevelController::tasksToComplete);
    r.Method("StartCurrentTask", &LevelController::StartCurrentTask);
    r.Method("EnemyKilled", &LevelController::EnemyKilled);
    r.Method("SubTaskCompleted", &LevelController::SubTaskCompleted);
    r.Method("CheckOnTaskCompletion", &LevelController::CheckOnTaskCompletion);
}

namespace {
// A missing player counts as not alive, while a player without a health system counts as alive and
// can still finish tasks.
bool PlayerAlive() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (!player) return false;
    HealthSystem* health = player->healthSystem.get();
    return !health || !health->isDead();
}
}  // namespace

void LevelController::Awake() {
    Singleton<LevelController>::Awake();
    // A level inside another (the city under a mission) leaves the running level to the outer one.
    if (!HasInstance() || Instance() != this) return;
    // Each task's object shows only while it runs.
    for (auto& task : tasksToComplete)
        if (task) task->gameObject()->SetActive(false);
    // The character-selection hub belongs to the open world only.
    if (PlayerSelectionController* selection = PlayerSelectionController::Instance())
        if (engine::GameObject* hub = selection->playerSelectionContainer.get()) hub->SetActive(isGenericLevel);
    if (UIController* hud = UIController::Instance()) hud->HideLevelToStartUI();
    // Cancelling only means something inside a level: free roam has nothing to cancel. (The opening
    // story keeps it: it is a first launch's way into the city.)
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* cancel = ui->callOffLevelButton.get()) cancel->SetActive(!isGenericLevel);
}

void LevelController::Start() {
    if (GameStateController* state = GameStateController::Instance()) state->CurrentSelectedMode = gameModeType;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* getOut = ui->getOutVehicleButton.get()) getOut->SetActive(gameModeType != GameModeType::Stunt);
    StartCurrentTask();
}

// Past the last task this gives null: with three tasks the index ends at 3, so late kill or
// completion reports do nothing and LevelEnd is not reached a second time.
TasksToComplete* LevelController::GetCurrentTask() const {
    if (currentTaskIndex < 0 || currentTaskIndex >= static_cast<int>(tasksToComplete.size())) return nullptr;
    return tasksToComplete[static_cast<size_t>(currentTaskIndex)].get();
}

// The object is activated before StartTask because Awake switched it off. The generic level
// returns ahead of the start event, so only its completions are sent.
void LevelController::StartCurrentTask() {
    TasksToComplete* task = GetCurrentTask();
    if (!task) return;
    task->gameObject()->SetActive(true);
    task->StartTask();
    if (isGenericLevel) return;
    if (GameAnalyticsController* analytics = GameAnalyticsController::Instance())
        analytics->LevelStartEvent(PlayerPrefsHandler::CurrentLevel(), 0, currentTaskIndex);
}

void LevelController::EnemyKilled() {
    if (TasksToComplete* task = GetCurrentTask()) task->EnemyKilledCallBack();
}

void LevelController::SubTaskCompleted() {
    if (TasksToComplete* task = GetCurrentTask()) task->SubTaskCompletedCallBack();
}

// Does nothing while the player is dead or the task is unfinished; a completed task then stays
// current until a later call finds the player alive.
void LevelController::CheckOnTaskCompletion() {
    if (!PlayerAlive()) return;
    TasksToComplete* task = GetCurrentTask();
    if (!task || !task->isTaskCompleted) return;
    // Disabling just the component leaves the task's object active in the scene; otherwise the
    // whole object is switched off.
    if (task->donotDisableObject)
        task->SetEnabled(false);
    else
        task->gameObject()->SetActive(false);
    engine::Report::Note("level task done", {{"level", gameObject()->name},
                                             {"currentLevel", PlayerPrefsHandler::CurrentLevel()},
                                             {"task", currentTaskIndex}});
    // Also on the open world.
    if (GameAnalyticsController* analytics = GameAnalyticsController::Instance())
        analytics->LevelCompleteEvent(PlayerPrefsHandler::CurrentLevel(), 0, currentTaskIndex);
    // Moves on only after the report and the analytics event above, which both name the finished
    // task.
    ++currentTaskIndex;
    if (TypeWritterController* box = TypeWritterController::HasInstance() ? TypeWritterController::Instance() : nullptr)
        box->CloseChatBox();
    // With three tasks, finishing index 1 gives 2 and starts the last task; finishing index 2
    // gives 3, which equals the size and ends the level.
    if (currentTaskIndex != static_cast<int>(tasksToComplete.size())) {
        StartCurrentTask();
        return;
    }
    LevelEnd();
}

void LevelController::LevelEnd() {
    switch (gameModeType) {
        case GameModeType::OpenWorld: {
            const int level = PlayerPrefsHandler::CurrentLevel();
            // The unlock mark moves only when it stands one above the level just passed: level 3
            // with mark 4 sets 5, while replaying level 1 with mark 4 leaves it at 4. The current
            // level advances either way.
            if (PlayerPrefsHandler::LevelUnlocked() == level + 1) PlayerPrefsHandler::SetLevelUnlocked(level + 2);
            PlayerPrefsHandler::SetCurrentLevel(level + 1);
            break;
        }
        case GameModeType::Stunt:
            PlayerPrefsHandler::SetCurrentStuntLevel(PlayerPrefsHandler::CurrentStuntLevel() + 1);
            ReturnPlayerFromSideLevel();
            break;
        case GameModeType::Racing:
            PlayerPrefsHandler::SetCurrentRacingLevel(PlayerPrefsHandler::CurrentRacingLevel() + 1);
            ReturnPlayerFromSideLevel();
            break;
    }
    // Written after the counters moved, so in the open world the note holds the next level's
    // number.
    engine::Report::Note("level passed", {{"level", gameObject()->name},
                                          {"currentLevel", PlayerPrefsHandler::CurrentLevel()},
                                          {"levelUnlocked", PlayerPrefsHandler::LevelUnlocked()},
                                          {"reward", levelCompleteReward}});
    MissionPassed();
}

void LevelController::ReturnPlayerFromSideLevel() {
    // On the scene's host: the level itself goes with the fade that follows.
    if (CoroutineExtensions* host = CoroutineExtensions::Instance())
        host->ReturnEventAfterTime(kSideLevelReturnDelay, &TransformExtensions::PlacePlayerBackFromSideLevel);
    else
        StartCoroutine(ReturnPlayerAfterDelay());
}

engine::Routine LevelController::ReturnPlayerAfterDelay() {
    co_await engine::WaitForSeconds(kSideLevelReturnDelay);
    TransformExtensions::PlacePlayerBackFromSideLevel();
}

// The signal goes out first, so its listeners run even when the text is missing and the method
// stops early.
void LevelController::MissionPassed() {
    GameSignals::LevelPassed().Invoke();
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    engine::Text* text = ui ? ui->missionPassedTextWithReward.get() : nullptr;
    if (!text) {
        engine::Log::WarningOnce("mission-passed-text", "no mission-passed text in the scene; the reward is not paid");
        return;
    }
    // Cuts the fraction for display only: 25000.5 shows as 25000, while coinsToAdd gets the uncut
    // value.
    const long long reward = static_cast<long long>(std::trunc(levelCompleteReward));
    // Still up with a course message: hidden first and its pending hide dropped, so it stays its
    // full time for this one.
    if (text->gameObject()->activeSelf()) text->gameObject()->SetActive(false);
    if (auto* hide = text->GetComponent<waitAndDestroy>()) hide->CancelInvoke("DestroyGameObject");
    text->SetText("MISSION PASSED!\n+$ " + std::to_string(reward));
    // Set after an earlier message was hidden and before the text shows again, so that hide does
    // not run with this level's amount.
    if (auto* pay = text->GetComponent<AddCoinsOnObjectDisable>()) pay->coinsToAdd = levelCompleteReward;
    text->gameObject()->SetActive(true);
    engine::Report::Note("mission passed shown", {{"text", text->text}});
    GlobalAudioPlayer::PlaySFX("CashStackPickUp");
}
