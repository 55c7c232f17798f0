#pragma once
// Debris of a launcher blast: when enabled it plays one of its sounds and throws `Num` copies of
// `Prefab` with random turns and pushes within +-`Force` per axis; each lives `LifeTimeObject`.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"

#include <vector>

namespace Drakmor {

class ExplosionObject : public engine::Component {
    SKY_COMPONENT(ExplosionObject, engine::Component)
public:
    engine::Vector3 Force{0, 0, 0};
    engine::TemplateRef Prefab;
    int Num = 0;
    int Scale = 20;
    std::vector<engine::AudioClipPtr> Sounds;
    float LifeTimeObject = 2;
    bool RandomScale = false;
    engine::Vector3 ShakeForce{0, 5, 0};

    void OnEnable() override;
};

}  // namespace Drakmor
