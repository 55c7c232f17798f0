// The missions' and the HUD's side of the signals raised below them: each handler makes the call
// the raiser used to make, with the same look-up and null check.
#include "core/base/GameSignals.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/Report.hpp"
#include "missions/DamageTextController.hpp"
#include "missions/LevelController.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"
#include "missions/QuorvexSystem.hpp"
#include "missions/TasksToComplete.hpp"
#include "missions/UIController.hpp"
#include "services/GameAnalyticsController.hpp"

#include <string>

namespace {

// Runs during static initialisation to connect the handlers; the value exists just to make that
// happen and is not read. Handlers look their target up when the signal is raised, so a controller
// may appear or go at any time, and a missing one means the request is dropped.
[[maybe_unused]] const bool connected = [] {
    GameSignals::ControlsPanelToggleRequested().AddListener([] {
        if (UIController* hud = UIController::Instance()) hud->TurnControlsPanelOnOff();
    });
    GameSignals::ControlPanelsOffRequested().AddListener([] {
        if (UIController* hud = UIController::Instance()) hud->TurnControlPanelsCompletelyOff();
    });
    // Every step: never a scene search while the HUD is missing.
    GameSignals::ThrowWebButtonColorRequested().AddListener([](const engine::Color& colour) {
        if (UIController* hud = UIController::HasInstance() ? UIController::Instance() : nullptr)
            hud->SetThrowWebButtonColor(colour);
    });
    GameSignals::FlyingWeaponsShowRequested().AddListener([](bool show) {
        if (UIController* hud = UIController::Instance()) {
            if (show)
                hud->ShowWeapons();
            else
                hud->HideWeapons();
        }
    });
    // The answer goes back through the reference parameter, so the asker has it as soon as the
    // raise returns.
    GameSignals::ShownPanelNameAsked().AddListener([](const char*& name) { name = UIController::ShownPanelName(); });

    GameSignals::MobileTakenOutOfPocket().AddListener([] {
        if (MobilePhoneInterfaceController* phone = MobilePhoneInterfaceController::Instance())
            phone->TakeMobileOutOfPocket();
    });
    GameSignals::MobilePutBackInPocket().AddListener([] {
        if (MobilePhoneInterfaceController* phone = MobilePhoneInterfaceController::Instance())
            phone->PutMobileBackInPocket();
    });

    GameSignals::MapInteractionRequested().AddListener([](bool on) {
        if (QuorvexSystem* radar = QuorvexSystem::Instance()) radar->EnableMapIntraction(on);
    });

    // The text is shown through whichever controller exists at that moment; nothing is queued for
    // a later one.
    GameSignals::DamageTextRequested().AddListener(
        [](const std::string& text, const engine::Vector3& position, const engine::Color& color) {
            if (DamageTextController* texts = DamageTextController::Instance())
                texts->ShowFloatingText(text, position, color);
        });

    GameSignals::LevelFailedByDeath().AddListener([] {
        // Generic levels are left out of both the report and the analytics. The mode is the saved
        // current level, the environment is sent as 0, and the level is the index of the task the
        // player died in.
        if (LevelController* level = LevelController::Instance(); level && !level->isGenericLevel) {
            const int mode = PlayerPrefsHandler::CurrentLevel();
            engine::Report::Note("level failed",
                                 {{"mode", mode}, {"environment", 0}, {"level", level->currentTaskIndex}});
            // The report above is written even when there is no analytics controller.
            if (GameAnalyticsController* analytics = GameAnalyticsController::Instance())
                analytics->LevelFailEvent(mode, 0, level->currentTaskIndex);
        }
    });
    GameSignals::TaskStartsWithCutSceneAsked().AddListener([](bool& cutScene) {
        // Only ever sets the flag to true. With no level, no task or a task without a cut scene,
        // the asker's own starting value stands, and so does a true from another listener.
        if (LevelController* level = LevelController::Instance())
            if (TasksToComplete* task = level->GetCurrentTask(); task && task->isTaskStartWithCutScene) cutScene = true;
    });
    return true;
}();

}  // namespace
