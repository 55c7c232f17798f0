#pragma once
// Static helpers of the application shell: sizes given on the 1280 x 720 reference screen
// scaled to the device and back, and switching lists of buttons and 2D colliders.
#include "engine/Reflect.hpp"

#include <vector>

class AppController_Brontal : public engine::Component {
    SKY_COMPONENT(AppController_Brontal, engine::Component)
public:
    static inline bool adShowing = false;
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;

    static float getMWidth(float p);
    static float getMHeight(float p);
    static float getRWidth(float p);
    static float getRHeight(float p);
    static void ButtonsOff(const std::vector<engine::GameObject*>& objects, bool active);
    static void CollidersOff(const std::vector<engine::GameObject*>& objects, bool enabled);
};
