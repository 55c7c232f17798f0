#pragma once
// Where the ears are: positional sounds fade with the distance to the first active listener.
#include "engine/Component.hpp"

namespace engine {

class AudioListener final : public Component {
    SKY_COMPONENT(AudioListener, Component)
public:
    // Pauses every source that does not ignore it (menus); the clocks stop too.
    static inline bool pause = false;
    // Master gain 0..1.
    static inline float volume = 1.f;
    // The first active and enabled listener; null when none.
    static AudioListener* Current();
};

}  // namespace engine
