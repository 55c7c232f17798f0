#pragma once
// A launcher blast: when enabled it plays one of its sounds and pushes every body within its
// radius (upward modifier 3).
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"

#include <vector>

namespace Drakmor {

class Explosion : public engine::Component {
    SKY_COMPONENT(Explosion, engine::Component)
public:
    float Force = 0;
    float Radius = 0;
    std::vector<engine::AudioClipPtr> Sounds;
    engine::Vector3 ShakeForce{0, 5, 0};

    void OnEnable() override;
};

}  // namespace Drakmor
