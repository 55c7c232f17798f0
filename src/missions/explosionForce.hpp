#pragma once
// The blast of an explosion template: it pushes every body around it, frees the bodies of
// pieces tagged "Exploded", damages what it reaches by tag and tells every collider "Damage";
// it goes after `waitTime`.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"
#include "player/DamageObject.hpp"

#include <cstdint>
#include <vector>

class explosionForce : public engine::Component {
    SKY_COMPONENT(explosionForce, engine::Component)
public:
    engine::Vector3 myrotation{0, 0, 0};
    float waitTime = 5;
    std::vector<engine::AudioClipPtr> explodeSounds;
    float radius = 5;
    float power = 200;
    DamageObject damageObject;
    bool isExplosionFromPlayer = false;
    float damage = 150;
    uint32_t layerMask = 0xFFFFFFFFu;

    void Start() override;
};
