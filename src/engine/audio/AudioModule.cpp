#include "engine/audio/AudioModule.hpp"

#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"

namespace engine::AudioModule {
namespace {

class AudioSystem final : public System {
public:
    AudioSystem() { Runtime::Get().AddSystem(this); }

    void OnAfterUpdate() override {
        float dt = Time::deltaTime();
        auto& list = AudioSource::StaticType().instances;
        for (size_t i = 0; i < list.size(); ++i) {
            auto* s = static_cast<AudioSource*>(list[i]);
            if (s && !s->IsDestroying() && s->isActiveAndEnabled()) s->Advance(dt);
        }
    }

    void OnReset() override {
        AudioListener::pause = false;
        AudioListener::volume = 1.f;
        AudioMixer::ResetAll();
    }
};

AudioSystem& TheSystem() {
    static AudioSystem s;
    return s;
}

[[maybe_unused]] AudioSystem& registered = TheSystem();

}  // namespace

void Ensure() { TheSystem(); }

}  // namespace engine::AudioModule
