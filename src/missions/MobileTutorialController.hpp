#pragma once
// The dial pad's one-time tutorial: the pointer shows the key to press three times, then the
// dial button, and the lesson is saved as done.
#include "engine/Reflect.hpp"

#include <vector>

namespace engine {
class Animator;
class Button;
}  // namespace engine

class MobileTutorialController : public engine::Component {
    SKY_COMPONENT(MobileTutorialController, engine::Component)
public:
    engine::Ref<engine::GameObject> containerObject;
    engine::Ref<engine::Button> dialButton, zeroButton, oneButton;
    // The pointers shown on those buttons.
    engine::Ref<engine::GameObject> dialButtonAnimator, zeroButtonAnimator, oneButtonAnimator;
    std::vector<engine::Ref<engine::GameObject>> screens;
    int buttonPressedCount = 0;

    static constexpr int kPressesToDial = 3;

    void OnEnable() override;
    void TutorialButtonZeroPressed();
    void CheckConditionToEnableCall();
};
