#pragma once
// The animation phase of the frame: steps every enabled animator and legacy clip player.
#include "engine/System.hpp"

namespace engine {

class AnimationSystem final : public System {
public:
    // Registers the system with the runtime on first use.
    static AnimationSystem& Ensure();
    void OnAnimate() override;
    void OnReset() override;

private:
    AnimationSystem() = default;
};

}  // namespace engine
