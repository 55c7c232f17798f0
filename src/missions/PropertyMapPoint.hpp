#pragma once
// A building's map point: on while the player is inside the building's volume. Its navigation
// element's indicator carries the building's panels; the two are linked when the indicator is made.
#include "engine/Reflect.hpp"

class PropertyController;
class PropertyInstanceUIController;
class QuorvexElement;

class PropertyMapPoint : public engine::Component {
    SKY_COMPONENT(PropertyMapPoint, engine::Component)
public:
    engine::Ref<PropertyController> propertyController;
    engine::Ref<PropertyInstanceUIController> propertyInstanceUIController;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Links the panels found on the element's indicator to this point.
    void OnElementReady(QuorvexElement* element);
    // Closes the panels: the point (with its element and indicator) goes off.
    void SwitchOff();
};
