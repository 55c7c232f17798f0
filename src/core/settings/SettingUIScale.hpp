#pragma once
// Grows or shrinks another object by 0.01 a frame by where its object stands against a
// reference (nothing limits the scale).
#include "engine/Reflect.hpp"

enum class ScaleType { BottomLeft, TopRight };

class SettingUIScale : public engine::Component {
    SKY_COMPONENT(SettingUIScale, engine::Component)
public:
    bool _enabled = false;
    bool debugMode = false;
    engine::Ref<engine::Transform> objectToScale, referenceObjectTransform;
    ScaleType scaleType = ScaleType::BottomLeft;
    void Update() override;
};
