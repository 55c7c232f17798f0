/*
 * Ties a building to the panels on its navigation indicator. While enabled it listens for the
 * element's ready event, then stores the panels it finds there and gives them a link back to
 * itself, through which they reach the building.
 */
#include "missions/PropertyMapPoint.hpp"

#include "engine/GameObject.hpp"
#include "missions/PropertyController.hpp"
#include "missions/PropertyInstanceUIController.hpp"
#include "missions/QVXIndicatorPrefab.hpp"
#include "missions/QuorvexElement.hpp"

SKY_DEFINE_COMPONENT(PropertyMapPoint) {
    r.Field("propertyController", &PropertyMapPoint::propertyController);
    r.Method("SwitchOff", &PropertyMapPoint::SwitchOff);
}

void PropertyMapPoint::Awake() {
    // A controller that is already set is kept; otherwise one is searched for among the parents.
    if (!propertyController.get()) propertyController = gameObject()->GetComponentInParent<PropertyController>(true);
}

void PropertyMapPoint::OnEnable() {
    if (QuorvexElement* element = GetComponent<QuorvexElement>())
        element->OnElementReady.AddListener([this](QuorvexElement* e) { OnElementReady(e); }, this);
}

void PropertyMapPoint::OnDisable() {
    // Listeners were added with this as owner, so they can be removed without an id.
    if (QuorvexElement* element = GetComponent<QuorvexElement>()) element->OnElementReady.RemoveListeners(this);
    propertyInstanceUIController.Reset();
}

void PropertyMapPoint::OnElementReady(QuorvexElement* element) {
    QVXIndicatorPrefab* indicator = element ? element->Indicator.get() : nullptr;
    PropertyInstanceUIController* panels =
        indicator ? indicator->gameObject()->GetComponentInChildren<PropertyInstanceUIController>(true) : nullptr;
    propertyInstanceUIController = panels;
    // The panels' queued first fill depends on this link.
    if (panels) panels->propertyMapPoint = this;
}

void PropertyMapPoint::SwitchOff() { gameObject()->SetActive(false); }
