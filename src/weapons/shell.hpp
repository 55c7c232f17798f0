#pragma once
// A pooled cartridge case: it clinks once on its first contact after being handed out.
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"

#include <vector>

class shell : public engine::Component {
    SKY_COMPONENT(shell, engine::Component)
public:
    std::vector<engine::AudioClipPtr> shellsounds;
    bool isPlaying = false;

    void OnEnable() override { isPlaying = false; }
    void OnCollisionEnter(const engine::Collision& collision) override;
};
