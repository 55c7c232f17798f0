#pragma once
// A light as data: a front end shades with it, game code flickers and switches it.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

enum class LightType { Spot, Directional, Point, Area };
enum class LightShadows { None, Hard, Soft };

class Light final : public Component {
    SKY_COMPONENT(Light, Component)
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;  // degrees, full cone
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;
    float bounceIntensity = 1;
    uint32_t cullingMask = 0xFFFFFFFFu;
};

}  // namespace engine
