/*
 * Counts dial pad presses until the lesson is finished, then unlocks the dial button. OnEnable
 * either hides the lesson or sets it up afresh. Each press goes through TutorialButtonZeroPressed
 * to the check, which at the end saves the flag that the next OnEnable reads.
 */
#include "missions/MobileTutorialController.hpp"

#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/PrefStore.hpp"
#include "engine/ui/Button.hpp"

SKY_DEFINE_COMPONENT(MobileTutorialController) {
    using T = MobileTutorialController;
    r.Field("containerObject", &T::containerObject);
    r.Field("dialButton", &T::dialButton);
    r.Field("zeroButton", &T::zeroButton);
    r.Field("oneButton", &T::oneButton);
    r.Field("dialButtonAnimator", &T::dialButtonAnimator);
    r.Field("zeroButtonAnimator", &T::zeroButtonAnimator);
    r.Field("oneButtonAnimator", &T::oneButtonAnimator);
    r.Field("screens", &T::screens);
    r.Field("buttonPressedCount", &T::buttonPressedCount);
    r.Method("TutorialButtonZeroPressed", &T::TutorialButtonZeroPressed);
}

namespace {
constexpr const char* kTutorialKey = "mobileScreenTutorial";
// A key that was never written reads as 0, so a new player gets the lesson.
bool TutorialDone() { return engine::PrefStore::Global().GetInt(kTutorialKey, 0) != 0; }
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* go = object.get()) go->SetActive(shown);
}
}  // namespace

void MobileTutorialController::OnEnable() {
    if (TutorialDone()) {
        Show(containerObject, false);
        return;
    }
    Show(containerObject, true);
    // All screens go off first, so none from an earlier visit stays on beside the first one.
    for (const auto& screen : screens) Show(screen, false);
    if (!screens.empty()) Show(screens.front(), true);
    // An unfinished lesson starts over: after two presses and a reopening, three more are needed.
    buttonPressedCount = 0;
    if (engine::Button* dial = dialButton.get()) dial->interactable = false;
    if (engine::Button* one = oneButton.get()) one->interactable = true;
    Show(oneButtonAnimator, true);
    Show(dialButtonAnimator, false);
}

void MobileTutorialController::TutorialButtonZeroPressed() {
    ++buttonPressedCount;
    CheckConditionToEnableCall();
}

void MobileTutorialController::CheckConditionToEnableCall() {
    // Counts 1 and 2 stop here; the third press unlocks dialling, and later ones just set the same
    // state again.
    if (buttonPressedCount < kPressesToDial) return;
    if (engine::Button* dial = dialButton.get()) dial->interactable = true;
    if (engine::Button* zero = zeroButton.get()) zero->interactable = false;
    Show(zeroButtonAnimator, false);
    Show(dialButtonAnimator, true);
    engine::PrefStore::Global().SetInt(kTutorialKey, 1);
}
