/*
 * Lists the shared flags for reflection by name and computes the few answers that are not plain
 * fields. Setting the map type also raises an event, while the bounds and shadow queries store
 * their last answer in private members, which is why they are not const. At Start the pickup-ads
 * flag is offered to the signal's receivers to overwrite.
 */
#include "core/base/GameStateController.hpp"

#include "core/base/FadeInOutController.hpp"
#include "core/base/GameSignals.hpp"
#include "engine/render/QualitySettings.hpp"

SKY_DEFINE_COMPONENT(GameStateController) {
    using G = GameStateController;
    Singleton<G>::ReflectSingleton(r);
    r.Field("cutSceneLevelsToAutoStart", &G::cutSceneLevelsToAutoStart);
    r.Field("maxStuntLevelsInGame", &G::maxStuntLevelsInGame);
    r.Field("maxRacingLevelsInGame", &G::maxRacingLevelsInGame);
    r.Field("currentEnvironmentType", &G::currentEnvironmentType);
    r.Field("onCurrentMapTypedChanged", &G::onCurrentMapTypedChanged);
    r.Field("onTargetLockedEvent", &G::onTargetLockedEvent);
    // Bound to the raw field, so a write through it bypasses SetCurrentMapType and raises no
    // event.
    r.Field("_currentMapType", &G::_currentMapType);
    r.Field("canShootWeb", &G::canShootWeb);
    r.Field("lastClimbingStopTime", &G::lastClimbingStopTime);
    r.Field("IsInSlowMotionEffect", &G::IsInSlowMotionEffect);
    r.Field("IsTimeScalePaused", &G::IsTimeScalePaused);
    r.Field("combatControllerType", &G::combatControllerType);
    r.Field("boundPoints", &G::boundPoints);
    r.Field("isAiming", &G::isAiming);
    r.Field("isTargetSetted", &G::isTargetSetted);
    r.Field("isUsingMobilePhone", &G::isUsingMobilePhone);
    r.Field("isCurrentlyInPub", &G::isCurrentlyInPub);
    r.Field("isGoingIntoWater", &G::isGoingIntoWater);
    r.Field("CurrentSelectedMode", &G::CurrentSelectedMode);
    r.Field("playerPositionBeforeStartingStuntMode", &G::playerPositionBeforeStartingStuntMode);
    r.Field("doShowAdsOnVehiclePickup", &G::doShowAdsOnVehiclePickup);
    r.Method("SetCurrentMapType", &G::SetCurrentMapType);
}

// One empty entry, as a designer's fresh component has.
GameStateController::GameStateController() : boundPoints(1) {}

void GameStateController::SetCurrentMapType(CurrentMapTypeEnum value) {
    // Stored before the raise, so listeners that read CurrentMapType() already get the new value.
    _currentMapType = value;
    onCurrentMapTypedChanged.Invoke();
}

BoundPoints GameStateController::GetBoundPoint() {
    // There is no break, so of two matching entries the second wins. Before any match, the
    // default-constructed _boundPoint is returned.
    for (const BoundPoints& b : boundPoints)
        if (b.environmentType == currentEnvironmentType) _boundPoint = b;
    return _boundPoint;
}

bool GameStateController::DoShadowEnabled() {
    // A separate flag is needed because false is also a valid stored answer.
    if (!shadowStatusUpdated) {
        doShadowEnabled = engine::QualitySettings::shadows != engine::ShadowQuality::Disable;
        shadowStatusUpdated = true;
    }
    return doShadowEnabled;
}

void GameStateController::Start() {
    GameSignals::VehiclePickupAdsSwitchAsked().Invoke(doShowAdsOnVehiclePickup);
}

bool GameStateController::IsLoadingImageEnabled() const { return FadeInOutController::IsLoadingPanelShown(); }
