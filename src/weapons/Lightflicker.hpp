#pragma once
// Makes the light on its object flicker between two intensities by Perlin noise over game time.
#include "engine/Reflect.hpp"

class Lightflicker : public engine::Component {
    SKY_COMPONENT(Lightflicker, engine::Component)
public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;
    float randomintensity = 0;

    void Start() override;
    void Update() override;
};
