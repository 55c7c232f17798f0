#pragma once
// The guns of an armed non-player character: one of them, chosen at random, is shown while the
// character shoots; it relays the fighting body's fire command to that gun and sets the armed
// animation layers once per reset.
#include "engine/Reflect.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}
class AICharacterScriptsContainer;
class AIGunController;

class AIShootingController : public engine::Component {
    SKY_COMPONENT(AIShootingController, engine::Component)
public:
    engine::Ref<engine::Transform> target;
    std::vector<engine::Ref<AIGunController>> guns;
    int selectedGun = 0;
    bool layerWeightSetted = false;
    std::vector<int32_t> layersToEnable;

    AICharacterScriptsContainer* registry();
    engine::Transform* gunsParentTransform();
    AIGunController* currentGun();

    // Shows one random gun and arms it.
    void Init();
    // Every gun and the holder put away; the component disabled.
    void PreDisable();
    void Fire();

    void LateUpdate() override;

private:
    engine::Ref<AICharacterScriptsContainer> registry_;
    bool registryLooked_ = false;
};
