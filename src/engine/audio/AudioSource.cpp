/*
 * Runs the playback clocks of a sound emitter and mirrors them to the audio device. Play,
 * PlayDelayed and PlayOneShot set up the state and list the source with the audio module, whose
 * frame pass then calls Advance until neither the main clip nor a one-shot is left. The clocks
 * alone decide when a sound ends; the device voices are started, paused and stopped to follow
 * them. The main clip lives in the source's own fields, while each one-shot has a Voice with its
 * own clock and device handle.
 */
#include "engine/audio/AudioSource.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/audio/AudioModule.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

SKY_DEFINE_COMPONENT(AudioSource) {
    RegisterEnum<AudioRolloffMode>({{"Logarithmic", AudioRolloffMode::Logarithmic},
                                    {"Linear", AudioRolloffMode::Linear},
                                    {"Custom", AudioRolloffMode::Custom}});
    r.Field("clip", &AudioSource::clip);
    r.Field("volume", &AudioSource::volume);
    r.Field("pitch", &AudioSource::pitch);
    r.Field("loop", &AudioSource::loop);
    r.Field("mute", &AudioSource::mute);
    r.Field("playOnAwake", &AudioSource::playOnAwake);
    r.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    r.Field("spatialBlend", &AudioSource::spatialBlend);
    r.Field("minDistance", &AudioSource::minDistance);
    r.Field("maxDistance", &AudioSource::maxDistance);
    r.Field("rolloffMode", &AudioSource::rolloffMode);
    r.Field("dopplerLevel", &AudioSource::dopplerLevel);
    r.Field("panStereo", &AudioSource::panStereo);
    r.Field("priority", &AudioSource::priority);
    r.Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
    r.Method("Pause", &AudioSource::Pause);
    r.Method("UnPause", &AudioSource::UnPause);
    // A value that does not convert to a number is ignored, and the source keeps doing what it
    // did.
    r.MethodFn("PlayDelayed", [](AudioSource& self, const Value& v) {
        if (auto s = ValueToFloat(v)) self.PlayDelayed(*s);
    });
    r.MethodFn("PlayOneShot", [](AudioSource& self, const Value& v) {
        if (auto n = ValueToString(v)) self.PlayOneShot(AudioClips::Find(*n));
    });
}

AudioSource::AudioSource() { AudioModule::Ensure(); }
// The module's list holds plain pointers, so the source has to leave it here or the next frame
// would advance freed memory.
AudioSource::~AudioSource() { AudioModule::RemoveSounding(this); }

// Advance skips a main clip or one-shot whose start frame equals the current one. Outside a frame
// 0 is stored, so the first later frame with a nonzero count is counted in full.
uint64_t AudioSource::StartFrame() const {
    // Started inside a frame: this frame's time passed before the start, so it does not count.
    return Runtime::Get().InFrame() ? Runtime::Get().time.frameCount : 0;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// Disabling stops rather than pauses, so a source enabled again begins at the start of its clip,
// and only if playOnAwake is set.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// Needs a clip, which Play checks first. The old voice is halted before device_ is overwritten,
// since its handle would otherwise be lost and nothing could stop it. One-shots already running
// are left alone.
void AudioSource::StartMain() {
    HaltMain();
    playing_ = true;
    paused_ = false;
    time_ = 0;
    startFrame_ = StartFrame();
    device_ = AudioDevice::Play(*clip, loop, EffectiveVolume());
    AudioModule::AddSounding(this);
}

// Ends the device voice only; callers decide what happens to playing_ and time_.
void AudioSource::HaltMain() {
    AudioDevice::Stop(device_);
    device_ = -1;
}

void AudioSource::Play() {
    if (!clip) {
        Log::WarningOnce("audionoclip:" + std::to_string(GetInstanceID()), "audio source on " + name() + " has no clip to play");
        return;
    }
    delay_ = 0;
    StartMain();
}

void AudioSource::PlayDelayed(float seconds) {
    if (!clip) {
        Play();
        return;
    }
    // Written as a negated comparison so that NaN, like zero and negative delays, starts the clip
    // at once.
    if (!(seconds > 0)) {
        Play();
        return;
    }
    // No device voice exists during the wait; Advance starts it when the delay runs out. playing_
    // is already true, which keeps the source listed and makes isPlaying report true while it
    // waits.
    HaltMain();
    playing_ = true;
    paused_ = false;
    time_ = 0;
    delay_ = seconds;
    startFrame_ = StartFrame();
    AudioModule::AddSounding(this);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::WarningOnce("audionoshot:" + std::to_string(GetInstanceID()), "audio source on " + name() + " got no clip for a one-shot");
        return;
    }
    if (oneShots_.capacity() == 0) oneShots_.reserve(8);
    Voice v;
    v.clip = oneShot;
    v.volumeScale = std::max(0.f, volumeScale);
    v.startFrame = StartFrame();
    v.device = AudioDevice::Play(*oneShot, false, EffectiveVolume() * v.volumeScale);
    // A one-shot added to a paused source is held at its start until UnPause resumes it with the
    // others.
    if (paused_) AudioDevice::Pause(v.device);
    oneShots_.push_back(std::move(v));
    AudioModule::AddSounding(this);
}

void AudioSource::Stop() {
    HaltMain();
    for (auto& v : oneShots_) AudioDevice::Stop(v.device);
    oneShots_.clear();
    playing_ = false;
    paused_ = false;
    time_ = 0;
    delay_ = 0;
}

void AudioSource::Pause() {
    // An idle source cannot become paused, so a later one-shot is not held by a pause that had
    // nothing to hold.
    if (paused_ || (!playing_ && oneShots_.empty())) return;
    paused_ = true;
    AudioDevice::Pause(device_);
    for (auto& v : oneShots_) AudioDevice::Pause(v.device);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    AudioDevice::Resume(device_);
    for (auto& v : oneShots_) AudioDevice::Resume(v.device);
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

// Non-finite input gives 0, and so does a source without a clip. A time equal to the clip's length
// is allowed; the next counted step then wraps a looping clip or ends it.
void AudioSource::SetTime(float seconds) {
    float len = clip ? clip->length : 0.f;
    time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.f, len) : 0.f;
}

// Negative volumes count as zero. With spatialBlend at 0 or no listener, distance plays no part
// and the product of the volumes and the group gain is returned.
float AudioSource::EffectiveVolume() const {
    if (mute) return 0.f;
    float g = std::max(0.f, volume) * std::max(0.f, AudioListener::volume);
    if (outputAudioMixerGroup) g *= outputAudioMixerGroup->Gain();
    AudioListener* ears = spatialBlend > 0 ? AudioListener::Current() : nullptr;
    if (ears) {
        float d = Distance(ears->transform()->position(), transform()->position());
        // Forces 0 < lo <= hi, whatever the fields hold, so the divisions below stay defined.
        float lo = std::max(1e-3f, minDistance), hi = std::max(lo, maxDistance);
        float fall = 1.f;
        // Linear falls from 1 at lo to 0 at hi: with 2 and 10, a distance of 6 gives 0.5. Other
        // modes, Custom included, use lo / d: with lo 1, a distance of 4 gives 0.25, and beyond hi
        // the value stays at lo / hi instead of reaching zero.
        if (rolloffMode == AudioRolloffMode::Linear)
            fall = hi > lo ? Mathf::Clamp01((hi - d) / (hi - lo)) : (d <= lo ? 1.f : 0.f);
        else
            fall = std::min(1.f, lo / std::max(std::min(d, hi), 1e-3f));
        // The blend mixes flat and positional gain: a fall of 0.5 at spatialBlend 0.5 multiplies
        // the gain by 0.75.
        g *= Mathf::LerpUnclamped(1.f, fall, Mathf::Clamp01(spatialBlend));
    }
    return g;
}

void AudioSource::Advance(float dt) {
    if (paused_ || (AudioListener::pause && !ignoreListenerPause)) return;
    // Also rejects NaN, which would otherwise stick in the clocks.
    if (!(dt > 0)) return;
    uint64_t frame = Runtime::Get().time.frameCount;
    // Pitch speeds the clock up or slows it down; a negative pitch plays backwards at that speed.
    float rate = std::fabs(pitch);
    if (playing_ && startFrame_ != frame) {
        float step = dt;
        // The delay counts in game time, unscaled by pitch, and what is left of the step goes to
        // the clip. With 0.05 s of delay and a step of 0.1 s, the clip starts and its clock takes
        // the remaining 0.05 s.
        if (delay_ > 0) {
            delay_ -= step;
            step = delay_ < 0 ? -delay_ : 0.f;
            if (delay_ <= 0) {
                delay_ = 0;
                device_ = AudioDevice::Play(*clip, loop, EffectiveVolume());
            }
        }
        if (step > 0 && clip) {
            time_ += step * rate;
            float len = clip->length;
            if (time_ >= len) {
                // The remainder keeps loops in time: a 2 s clip at 2.3 s continues at 0.3 s. A
                // clip of zero length ends even when looping, since fmod by zero gives NaN.
                if (loop && len > 0) {
                    time_ = std::fmod(time_, len);
                } else {
                    HaltMain();
                    playing_ = false;
                    time_ = 0;
                }
            }
        }
        // Clearing the clip field during playback ends the main sound here.
        if (!clip) {
            HaltMain();
            playing_ = false;
        }
    }
    for (size_t i = 0; i < oneShots_.size();) {
        Voice& v = oneShots_[i];
        if (v.startFrame != frame) v.time += dt * rate;
        if (v.time >= v.clip->length) {
            AudioDevice::Stop(v.device);
            // The last voice fills the gap, so the order of one-shots is not kept. The index stays
            // put because the voice moved in has not been advanced yet.
            oneShots_[i] = std::move(oneShots_.back());
            oneShots_.pop_back();
            continue;
        }
        ++i;
    }
    // Only the device settings depend on an open device; the clocks above have already moved, so
    // sounds end at the same game time without one.
    if (AudioDevice::IsOpen()) {
        float g = EffectiveVolume();
        Vector3 at = transform()->position();
        bool positional = spatialBlend > 0;
        AudioDevice::Update(device_, g, pitch, at, positional);
        for (auto& v : oneShots_) AudioDevice::Update(v.device, g * v.volumeScale, pitch, at, positional);
    }
}

void AudioSource::PlayClipAtPoint(const AudioClipPtr& c, const Vector3& position, float vol) {
    if (!c) {
        Log::WarningOnce("audioclipatpoint", "PlayClipAtPoint got no clip");
        return;
    }
    GameObject* go = GameObject::Create("One shot audio");
    // Position, blend and volume are set before Play because StartMain hands the device a gain
    // worked out from them.
    go->transform()->SetPosition(position);
    auto* src = go->AddComponent<AudioSource>();
    src->clip = c;
    src->spatialBlend = 1;
    src->volume = vol;
    src->Play();
    // Removed in game time once the clip is over (and at once for an empty clip).
    Destroy(go, std::max(c->length, 0.f) + 1e-3f);
}

}  // namespace engine
