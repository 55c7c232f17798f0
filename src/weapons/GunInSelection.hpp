#pragma once
// One gun model of the store's carousel: the selected one glides to the display point and
// spins while the screen is open; the others glide back to where they started.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class GunsStoreSelectionController;

class GunInSelection : public engine::Component {
    SKY_COMPONENT(GunInSelection, engine::Component)
public:
    bool isSelected = false;
    engine::Ref<GunsStoreSelectionController> gssc;
    engine::Vector3 initialPosition{0, 0, 0};
    engine::Quaternion initialRotation{1, 0, 0, 0};
    engine::Vector3 rotateTarget{0, 1, 0};
    float rotationSpeed = 60;

    void Start() override;
    void Update() override;
};
