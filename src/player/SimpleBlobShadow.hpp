#pragma once
// A flat shadow under a character: follows a bone down to the ground, grows with height.
#include "engine/Reflect.hpp"

#include <cstdint>

namespace engine {
class Transform;
}

class SimpleBlobShadow : public engine::Component {
    SKY_COMPONENT(SimpleBlobShadow, engine::Component)
public:
    engine::Ref<engine::Transform> FollowBone;
    float BlobShadowSize = 1.f;
    float DistanceScale = 2.f;
    float Yoffset = 0.f;
    uint32_t GroundLayerMask = 0;
    bool followTerrainRotation = true;
    float rayDist = 10.f;

    void Update() override;
};
