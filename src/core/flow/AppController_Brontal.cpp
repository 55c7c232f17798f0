/*
 * Converts lengths between a reference screen and the device by simple proportion, each axis on
 * its own, and switches whole lists of objects or their 2D colliders.
 */
#include "core/flow/AppController_Brontal.hpp"

#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"
#include "engine/physics/Collider2D.hpp"

SKY_DEFINE_COMPONENT(AppController_Brontal) {}

float AppController_Brontal::getMWidth(float p) {
    // On a screen 1920 wide, 100 becomes 100 / 1280 * 1920 = 150.
    return p * 100 / kReferenceWidth / 100 * static_cast<float>(engine::Screen::width());
}
float AppController_Brontal::getMHeight(float p) {
    return p * 100 / kReferenceHeight / 100 * static_cast<float>(engine::Screen::height());
}
float AppController_Brontal::getRWidth(float p) {
    // The inverse of getMWidth: 150 on a 1920 screen gives 100 again.
    return p * 100 / static_cast<float>(engine::Screen::width()) / 100 * kReferenceWidth;
}
float AppController_Brontal::getRHeight(float p) {
    return p * 100 / static_cast<float>(engine::Screen::height()) / 100 * kReferenceHeight;
}

// The flag decides the direction: true switches the objects on.
void AppController_Brontal::ButtonsOff(const std::vector<engine::GameObject*>& objects, bool active) {
    for (engine::GameObject* o : objects)
        if (o) o->SetActive(active);
}

void AppController_Brontal::CollidersOff(const std::vector<engine::GameObject*>& objects, bool enabled) {
    // Null entries and objects without a 2D collider are skipped.
    for (engine::GameObject* o : objects)
        if (auto* c = o ? o->GetComponent<engine::Collider2D>() : nullptr) c->SetEnabled(enabled);
}
