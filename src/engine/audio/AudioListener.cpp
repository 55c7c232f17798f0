/*
 * Picks the listener in use: the first instance in the type's list that is active, enabled and not
 * being destroyed.
 */
#include "engine/audio/AudioListener.hpp"

#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"

namespace engine {

SKY_DEFINE_COMPONENT(AudioListener) {}

AudioListener* AudioListener::Current() {
    for (Component* c : StaticType().instances)
        if (c && !c->IsDestroying() && c->isActiveAndEnabled()) return static_cast<AudioListener*>(c);
    return nullptr;
}

}  // namespace engine
