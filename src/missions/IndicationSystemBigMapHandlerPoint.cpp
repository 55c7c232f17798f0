/*
 * Listens to the map camera's open and close events while enabled and copies the flag configured
 * for each into the element's showIndicator.
 */
#include "missions/IndicationSystemBigMapHandlerPoint.hpp"

#include "missions/MapCameraController.hpp"
#include "missions/QuorvexElement.hpp"

SKY_DEFINE_COMPONENT(IndicationSystemBigMapHandlerPoint) {
    using I = IndicationSystemBigMapHandlerPoint;
    r.Field("quorvexElement", &I::quorvexElement);
    r.Field("doShowOnMapOpen_State", &I::doShowOnMapOpen_State).Field("doShowOnMapClose_State", &I::doShowOnMapClose_State);
    r.Method("OnEnableBigMap", &I::OnEnableBigMap).Method("OnDisableBigMap", &I::OnDisableBigMap);
}

void IndicationSystemBigMapHandlerPoint::OnEnable() {
    if (!quorvexElement) quorvexElement = GetComponent<QuorvexElement>();
    MapCameraController* map = MapCameraController::Instance();
    // Without a map controller nothing is subscribed, and the next attempt comes with the next
    // OnEnable.
    if (!map) return;
    // The second argument ties the listener to this object; OnDisable removes by the same key,
    // which matters because the lambda captures this.
    map->onEnableBigMapEvent.AddListener([this] { OnEnableBigMap(); }, this);
    map->onDisableBigMapEvent.AddListener([this] { OnDisableBigMap(); }, this);
}

void IndicationSystemBigMapHandlerPoint::OnDisable() {
    if (!MapCameraController::HasInstance()) return;
    MapCameraController* map = MapCameraController::Instance();
    map->onEnableBigMapEvent.RemoveListeners(this);
    map->onDisableBigMapEvent.RemoveListeners(this);
}

void IndicationSystemBigMapHandlerPoint::OnEnableBigMap() {
    if (QuorvexElement* e = quorvexElement.get()) e->showIndicator = doShowOnMapOpen_State;
}

void IndicationSystemBigMapHandlerPoint::OnDisableBigMap() {
    if (QuorvexElement* e = quorvexElement.get()) e->showIndicator = doShowOnMapClose_State;
}
