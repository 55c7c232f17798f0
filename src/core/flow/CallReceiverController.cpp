/*
 * Counts game time towards a random delay and then asks the game flow to ring the phone. Update
 * waits out level loading, disarms the timer where calls are not allowed, and otherwise adds up
 * time until the delay is passed. StartCounterToReceiveCall begins each new round, because a
 * ringing call disarms the timer.
 */
#include "core/flow/CallReceiverController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/flow/GameController.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Text.hpp"
#include "missions/LevelController.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"

SKY_DEFINE_COMPONENT(CallReceiverController) {
    using C = CallReceiverController;
    Singleton<C>::ReflectSingleton(r);
    r.Field("canReceiveCall", &C::canReceiveCall);
    r.Field("airplaneModeFlag", &C::airplaneModeFlag);
    r.Field("timeDelayToStartCall", &C::timeDelayToStartCall);
    r.Field("timePassedSinceLastCall", &C::timePassedSinceLastCall);
    r.Method("StopCounterToReceiveCall", &C::StopCounterToReceiveCall);
}

MobilePhoneInterfaceController* CallReceiverController::mobilePhoneInterfaceController() const {
    GameObjectsContainer* registry = GameObjectsContainer::Instance();
    return registry ? registry->mobilePhoneInterfaceController.get() : nullptr;
}

void CallReceiverController::CalcuateTimeDelayToCall(float minimum, float maximum) {
    // Changes the delay alone; elapsed time and the armed flag stay as they are.
    timeDelayToStartCall = engine::Random::Range(minimum, maximum);
}

void CallReceiverController::StartCounterToReceiveCall(float minimum, float maximum) {
    timePassedSinceLastCall = 0.f;
    CalcuateTimeDelayToCall(minimum, maximum);
    canReceiveCall = true;
}

void CallReceiverController::StopCounterToReceiveCall() {
    timePassedSinceLastCall = 0.f;
    canReceiveCall = false;
}

void CallReceiverController::Start() {
    // The phone shows the airplane-mode state once it has that behaviour.
    if (MobilePhoneInterfaceController* phone = mobilePhoneInterfaceController())
        phone->CallMethod("UpdateAirPlaneModeUI");
}

bool CallReceiverController::CanRunHere() {
    GameStateController* state = GameStateController::Instance();
    // Without a state controller the open world is taken to begin at level 1.
    const int firstOpenLevel = state ? state->cutSceneLevelsToAutoStart : 1;
    const int level = PlayerPrefsHandler::CurrentLevel();
    if (level < firstOpenLevel) return false;
    GameObjectsContainer* registry = GameObjectsContainer::Instance();
    // An index past the mission list means that no mission is left to call about.
    if (!registry || level >= static_cast<int>(registry->levelsPrefabsNameStrings.size())) return false;
    LevelController* levelController = LevelController::Instance();
    // The saved number is not enough: the level standing in the scene must be the generic one, so
    // no call comes during a mission.
    return levelController && levelController->isGenericLevel;
}

void CallReceiverController::Update() {
    // Arming goes together with loading the open world, which takes a frame or more to
    // appear; judging the level before it exists would switch the timer off for good.
    if (GameController* flow = GameController::Instance(); flow && flow->IsLevelLoading()) return;
    if (!CanRunHere()) {
        // This lasts: coming back to a suitable level does not resume the count until the timer is
        // armed again.
        canReceiveCall = false;
        return;
    }
    if (!canReceiveCall) return;
    timePassedSinceLastCall += engine::Time::deltaTime();
    if (!(timeDelayToStartCall < timePassedSinceLastCall)) return;
    // Reset before the airplane check, so a blocked call costs another full delay instead of
    // repeating the hint every frame.
    timePassedSinceLastCall = 0.f;
    if (airplaneModeFlag) {
        // Stays armed: the hint comes back after every further full delay.
        UIObjectsContainer* ui = UIObjectsContainer::Instance();
        if (ui && ui->turnAirPlaneModeOffText) ui->turnAirPlaneModeOffText->gameObject()->SetActive(true);
        return;
    }
    // Disarmed before ringing, so one delay gives one call; rejecting it arms the timer again.
    canReceiveCall = false;
    if (GameController* flow = GameController::Instance()) flow->StartPhoneCalling();
}
