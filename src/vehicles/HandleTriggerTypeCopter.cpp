/*
 * Leads from a helicopter's trigger to its controls, searching the parents only while the
 * reference is empty, so a failed search is tried again next call.
 */
#include "vehicles/HandleTriggerTypeCopter.hpp"

#include "engine/GameObject.hpp"
#include "vehicles/HelicopterControls.hpp"

SKY_DEFINE_COMPONENT(HandleTriggerTypeCopter) {
    r.Field("vehicleHandleType", &HandleTriggerTypeCopter::vehicleHandleType);
    r.Field("_helicopterControls", &HandleTriggerTypeCopter::_helicopterControls);
}

HelicopterControls* HandleTriggerTypeCopter::HelicopterControlsInstance() {
    if (!_helicopterControls) _helicopterControls = GetComponentInParent<HelicopterControls>(true);
    return _helicopterControls.get();
}
