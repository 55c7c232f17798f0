/*
 * Keeps the list of audio sources that are sounding or waiting, and advances their clocks once a
 * frame after Update. Sources enter through AddSounding, which also wakes the system; each pass
 * drops those that have ended, and an empty list puts the system back to sleep. The list holds raw
 * pointers, so a source must leave it before its memory goes.
 */
#include "engine/audio/AudioModule.hpp"

#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"

#include <vector>

namespace engine {

// Only sources that sound (or wait to) are advanced each frame, in the order they started.
struct AudioSourceList {
    static std::vector<AudioSource*>& Sounding() {
        static std::vector<AudioSource*> list;
        return list;
    }
    static void Add(AudioSource* s) {
        // The flag mirrors membership, so a source started twice is listed and advanced once.
        if (s->listed_) return;
        s->listed_ = true;
        Sounding().push_back(s);
        Wake();
    }
    static void Wake();
    static void Remove(AudioSource* s) {
        if (!s->listed_) return;
        s->listed_ = false;
        std::erase(Sounding(), s);
    }
    static void Advance(float dt) {
        auto& list = Sounding();
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            AudioSource* s = list[i];
            if (!s->IsDestroying() && s->isActiveAndEnabled()) s->Advance(dt);
            // Compacts in place and keeps the order: with A, B, C and B finished, C moves to slot
            // 1 and the resize leaves two entries. A stopped source also leaves here, as Stop
            // itself does not touch the list.
            if (s->sounding()) list[kept++] = s;
            else s->listed_ = false;
        }
        list.resize(kept);
    }
};

}  // namespace engine

namespace engine::AudioModule {
namespace {

class AudioSystem final : public System {
public:
    AudioSystem() { Runtime::Get().AddSystem(this); }

    // Asleep while nothing sounds; a source that starts wakes it.
    void OnAfterUpdate() override {
        AudioSourceList::Advance(Time::deltaTime());
        if (AudioSourceList::Sounding().empty()) Sleep(SystemPhase::AfterUpdate);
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

// Defined down here because it needs TheSystem, which is declared after the list.
void engine::AudioSourceList::Wake() { AudioModule::TheSystem().Wake(SystemPhase::AfterUpdate); }

namespace engine::AudioModule {
void AddSounding(AudioSource* source) { AudioSourceList::Add(source); }
void RemoveSounding(AudioSource* source) { AudioSourceList::Remove(source); }

}  // namespace engine::AudioModule
