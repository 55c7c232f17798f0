/*
 * Plays timeline assets on bound scene objects. A system ticks the playing directors in the
 * animate phase; each Tick moves the time, applies the tracks at the new time, then fires the
 * signals that the step passed. Play builds the per-track state that evaluation and Stop depend
 * on, so the asset is not swapped until playback has stopped. Scene calls and event receivers can
 * stop, restart or destroy the director in the middle of a loop, so the loops hold a Ref to it and
 * compare playSerial_, which changes on every start and stop.
 */
#include "engine/timeline/PlayableDirector.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
class TimelineSystem final : public System {
public:
    // After the animators, before LateUpdate, so rigs following a moved object see it this frame.
    int Order() const override { return 100; }
    void OnAnimate() override {
        // Without directors there is nothing to update, so the phase sleeps until the WakeOnAdd
        // registration below wakes it for a new one.
        if (PlayableDirector::StaticType().instances.empty()) Sleep(SystemPhase::Animate);
        else PlayableDirector::UpdateAllDirectors();
    }
    void OnReset() override { TimelineAsset::ClearCache(); }
};

void EnsureTimelineSystem() {
    // The function-local static runs its initializer once, so the system is added a single time
    // however many directors call this.
    static TimelineSystem* system = [] {
        static TimelineSystem s;
        Runtime::Get().AddSystem(&s);
        s.WakeOnAdd(PlayableDirector::StaticType(), SystemPhase::Animate);
        return &s;
    }();
    (void)system;
}
}  // namespace

void PlayableDirector::Awake() { EnsureTimelineSystem(); }

// OnDisable stops playback, so enabling the director again starts from initialTime instead of
// continuing.
void PlayableDirector::OnEnable() {
    if (playOnAwake && state_ == PlayState::Stopped) Play();
}

void PlayableDirector::OnDisable() { Stop(); }

bool PlayableDirector::EnsureAsset() {
    // After a failed load asset_ stays null, so the next call tries again even though the name is
    // unchanged.
    if (asset_ && loadedName_ == playableAsset) return true;
    asset_.reset();
    loadedName_ = playableAsset;
    if (playableAsset.empty()) return false;
    asset_ = TimelineAsset::Load(playableAsset);
    return asset_ != nullptr;
}

const TimelineAsset* PlayableDirector::timeline() {
    // While playing or paused, the loaded asset stays even if playableAsset was changed, because
    // tracks_ and signalFired_ are laid out for it.
    if (state_ == PlayState::Stopped) EnsureAsset();
    return asset_.get();
}

double PlayableDirector::duration() {
    const TimelineAsset* a = timeline();
    return a ? a->duration : 0.0;
}

// Treats a missing binding, a dead reference and an object being destroyed alike, so callers need
// just one null check.
GameObject* PlayableDirector::Bound(const std::string& key) const {
    auto it = bindings.find(key);
    if (it == bindings.end()) return nullptr;
    GameObject* go = it->second.get();
    return (go && !go->IsDestroying()) ? go : nullptr;
}

void PlayableDirector::WarnUnbound(const std::string& key, const char* what) const {
    // Tracks are evaluated over and over, so the key limits the warning to one per object name,
    // timeline and binding.
    Log::WarningOnce("timeline-bind:" + gameObject()->name + ":" + loadedName_ + ":" + key,
                     "timeline " + loadedName_ + " on " + gameObject()->name + ": " + what + " \"" + key +
                         "\" has no bound object; skipped");
}

void PlayableDirector::SetGenericBinding(const std::string& trackName, GameObject* object) {
    if (!object) return ClearGenericBinding(trackName);
    bindings[trackName] = object;
}

void PlayableDirector::SetGenericBinding(const std::string& trackName, Component* component) {
    // A null component is passed on as a null object, which clears the binding.
    SetGenericBinding(trackName, component ? component->gameObject() : static_cast<GameObject*>(nullptr));
}

void PlayableDirector::ClearGenericBinding(const std::string& trackName) { bindings.erase(trackName); }

GameObject* PlayableDirector::GetGenericBinding(const std::string& trackName) const { return Bound(trackName); }

void PlayableDirector::Play() {
    // Repeated from Awake so that the system is in place even if Play is called first.
    EnsureTimelineSystem();
    if (state_ == PlayState::Paused) return Resume();
    if (state_ == PlayState::Playing) return;
    if (!EnsureAsset()) {
        if (playableAsset.empty()) Log::Warning(this, "director has no timeline asset to play");
        return;
    }
    const TimelineAsset& a = *asset_;
    tracks_.assign(a.tracks.size(), TrackState{});
    size_t signals = 0;
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        TrackState& ts = tracks_[i];
        // Signals of all tracks share one flag array. Tracks with 2, 0 and 3 signals get offsets
        // 0, 2 and 2, so the second signal of the third track uses flag 3.
        ts.firstSignal = signals;
        signals += a.tracks[i].signals.size();
        // The active state has to be saved before the first evaluation changes it; Stop needs it
        // for the Revert setting.
        if (a.tracks[i].kind == TimelineTrackKind::Activation)
            if (GameObject* go = Bound(a.tracks[i].name)) {
                ts.hadObject = true;
                ts.originalActive = go->activeSelf();
            }
    }
    signalFired_.assign(signals, 0);
    time_ = std::clamp(initialTime, 0.0, a.duration);
    // Makes the next Tick show the starting time without advancing it.
    firstEvaluate_ = true;
    state_ = PlayState::Playing;
    ++playSerial_;
    // Invoked last, so receivers see a fully set up run and may stop it again.
    played.Invoke(this);
}

void PlayableDirector::Play(const std::string& assetName) {
    // Naming the current asset while it plays or is paused does not restart it: the Play below
    // then does nothing or resumes.
    if (assetName != playableAsset || state_ == PlayState::Stopped) {
        Stop();
        playableAsset = assetName;
    }
    Play();
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::Playing) return;
    // Track state, camera overrides and playSerial_ are left alone, so a receiver that pauses the
    // director does not cut short the signal batch being delivered.
    state_ = PlayState::Paused;
    paused.Invoke(this);
}

void PlayableDirector::Resume() {
    if (state_ != PlayState::Paused) return;
    state_ = PlayState::Playing;
    played.Invoke(this);
}

void PlayableDirector::ReleaseCamera(TrackState& ts) {
    // An id of 0 means no override is held. The brain may be gone by now, in which case only the
    // local state is cleared.
    if (ts.overrideId != 0)
        if (CameraBrain* b = ts.brain.get()) b->ReleaseCameraOverride(ts.overrideId);
    ts.overrideId = 0;
    ts.brain.Reset();
    ts.clip = nullptr;
}

void PlayableDirector::Stop() {
    if (state_ == PlayState::Stopped) return;
    // Set before any object is touched: deactivating the director's own object can lead back here
    // through OnDisable, and that inner call must return at once.
    state_ = PlayState::Stopped;
    ++playSerial_;
    if (asset_) {
        const TimelineAsset& a = *asset_;
        for (size_t i = 0; i < a.tracks.size() && i < tracks_.size(); ++i) {
            const TimelineTrack& track = a.tracks[i];
            TrackState& ts = tracks_[i];
            if (track.kind == TimelineTrackKind::Camera) ReleaseCamera(ts);
            if (track.kind != TimelineTrackKind::Activation || track.muted) continue;
            GameObject* go = Bound(track.name);
            if (!go) continue;
            switch (track.postPlayback) {
                case ActivationPostPlayback::Active: go->SetActive(true); break;
                case ActivationPostPlayback::Inactive: go->SetActive(false); break;
                case ActivationPostPlayback::Revert:
                    // If nothing was bound when Play ran, there is no saved state to go back to.
                    if (ts.hadObject) go->SetActive(ts.originalActive);
                    break;
                case ActivationPostPlayback::LeaveAsIs: break;
            }
        }
    }
    time_ = asset_ ? std::clamp(initialTime, 0.0, asset_->duration) : 0.0;
    stopped.Invoke(this);
}

void PlayableDirector::SetTime(double seconds) {
    if (!std::isfinite(seconds)) return;
    double d = asset_ ? asset_->duration : 0.0;
    // Looping wraps the time, so 23 on a timeline of 10 becomes 3, while the other modes clamp it
    // to 10. Negative times become 0, and without an asset the time is always 0.
    if (extrapolationMode == DirectorWrapMode::Loop && d > 0) seconds = std::fmod(std::max(seconds, 0.0), d);
    time_ = std::clamp(seconds, 0.0, std::max(d, 0.0));
}

void PlayableDirector::Evaluate() {
    if (state_ == PlayState::Stopped || !asset_) return;
    EvaluateTracks(time_);
}

// Goes from the most specific choice to the least: the bound object with its children and parents,
// then the main camera, then whichever brain the scene has.
CameraBrain* PlayableDirector::ResolveBrain(const TimelineTrack& track) {
    if (GameObject* go = Bound(track.name)) {
        if (auto* b = go->GetComponent<CameraBrain>()) return b;
        if (auto* b = go->GetComponentInChildren<CameraBrain>()) return b;
        if (auto* b = go->GetComponentInParent<CameraBrain>()) return b;
    }
    if (Camera* cam = Camera::main()) {
        if (auto* b = cam->GetComponent<CameraBrain>()) return b;
        if (auto* b = cam->GetComponentInParent<CameraBrain>()) return b;
    }
    return FindObjectOfType<CameraBrain>();
}

void PlayableDirector::EvaluateTracks(double t) {
    Ref<PlayableDirector> self(this);
    // Setting an object active can run code that stops or restarts this director. The serial check
    // at each track then ends the loop before tracks_ is indexed with the old layout.
    const uint64_t serial = playSerial_;
    std::shared_ptr<const TimelineAsset> keep = asset_;  // a receiver may switch assets
    const TimelineAsset& a = *keep;
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        if (!self || playSerial_ != serial) return;
        const TimelineTrack& track = a.tracks[i];
        TrackState& ts = tracks_[i];
        if (track.muted) continue;
        switch (track.kind) {
            case TimelineTrackKind::Activation: {
                GameObject* go = Bound(track.name);
                if (!go) {
                    WarnUnbound(track.name, "activation track");
                    break;
                }
                // The object is active exactly while a clip covers the time, so gaps between clips
                // turn it off.
                bool want = track.ClipAt(t, a.duration) != nullptr;
                if (go->activeSelf() != want) go->SetActive(want);
                break;
            }
            case TimelineTrackKind::Transform: {
                GameObject* go = Bound(track.name);
                if (!go) {
                    WarnUnbound(track.name, "transform track");
                    break;
                }
                Transform* tr = go->transform();
                Vector3 p;
                Quaternion q;
                // The transform is written only when the track yields a sample, so a track without
                // position keys leaves the position alone, and likewise for rotation.
                if (track.SamplePosition(t, p)) track.worldSpace ? tr->SetPosition(p) : tr->SetLocalPosition(p);
                if (track.SampleRotation(t, q)) track.worldSpace ? tr->SetRotation(q) : tr->SetLocalRotation(q);
                break;
            }
            case TimelineTrackKind::Camera: {
                const TimelineClip* clip = track.ClipAt(t, a.duration);
                CameraBrain* brain = ResolveBrain(track);
                // The override id belongs to the brain that issued it, so it is given back before
                // another brain is used.
                if (ts.brain.get() != brain) ReleaseCamera(ts);
                if (!brain) {
                    if (clip) WarnUnbound(track.name, "camera track (no camera brain)");
                    break;
                }
                // The override is requested when the shot changes, not on each evaluation.
                if (clip == ts.clip) break;
                ts.clip = clip;
                VirtualCamera* cam = nullptr;
                if (clip) {
                    if (GameObject* go = Bound(clip->camera)) cam = go->GetComponent<VirtualCamera>();
                    if (!cam) WarnUnbound(clip->camera, "camera clip");
                }
                if (cam) {
                    ts.brain = brain;
                    // Passes the id held so far, 0 if none, and keeps the one returned for the
                    // next shot or the release.
                    ts.overrideId = brain->SetCameraOverride(ts.overrideId, cam, clip->blendIn);
                } else if (ts.overrideId != 0) {
                    brain->ReleaseCameraOverride(ts.overrideId);
                    ts.overrideId = 0;
                }
                break;
            }
            // Signals depend on the span of time crossed, not on a single moment, so FireSignals
            // handles them.
            case TimelineTrackKind::Signal: break;
        }
    }
}

bool PlayableDirector::FireSignals(double from, double to, bool includeFrom, bool retroactive) {
    const TimelineAsset& a = *asset_;
    pending_.clear();
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        const TimelineTrack& track = a.tracks[i];
        if (track.kind != TimelineTrackKind::Signal || track.muted) continue;
        for (size_t k = 0; k < track.signals.size(); ++k) {
            const TimelineSignal& s = track.signals[k];
            // Leaving out the start keeps a signal on a step boundary from firing twice: with
            // steps 1.0 to 1.5 and 1.5 to 2.0, one at 1.5 fires in the first only. The retroactive
            // case covers a start at 4 that still has to fire a signal placed at 2.
            bool hit = (s.time > from && s.time <= to) || (includeFrom && s.time == from) ||
                       (retroactive && s.retroactive && s.time < from);
            if (!hit) continue;
            if (s.emitOnce && signalFired_[tracks_[i].firstSignal + k]) continue;
            pending_.push_back({s.time, i, k});
        }
    }
    if (pending_.empty()) return true;
    // Signals were gathered track by track, so they are sorted by time across tracks; those at the
    // same time keep track order.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const PendingSignal& x, const PendingSignal& y) { return x.time < y.time; });
    Ref<PlayableDirector> self(this);
    const uint64_t serial = playSerial_;
    std::shared_ptr<const TimelineAsset> keep = asset_;
    // Receivers may start more signals on this director; work on a copy.
    std::vector<PendingSignal> batch;
    batch.swap(pending_);
    for (const PendingSignal& p : batch) {
        if (!self || playSerial_ != serial) return false;
        const TimelineTrack& track = keep->tracks[p.track];
        const TimelineSignal& s = track.signals[p.index];
        // Marked before delivery, so a signal skipped below for an unbound or inactive object also
        // counts as fired.
        signalFired_[tracks_[p.track].firstSignal + p.index] = 1;
        GameObject* go = Bound(track.name);
        if (!go) {
            WarnUnbound(track.name, "signal track");
            continue;
        }
        if (!go->activeInHierarchy()) continue;
        if (s.component.empty()) {
            go->SendMessage(s.method, s.argument);
            continue;
        }
        // A named component receives the call alone. An unknown type, a missing component and a
        // failed call all end in the same warning.
        const TypeInfo* type = TypeRegistry::Find(s.component);
        Component* c = type ? go->GetComponent(*type) : nullptr;
        if (!c || !c->CallMethod(s.method, s.argument))
            Log::WarningOnce("timeline-signal:" + keep->name + ":" + track.name + ":" + s.component + "." + s.method,
                             "timeline " + keep->name + ": " + go->name + " has no " + s.component + "." + s.method +
                                 " for a signal; skipped");
    }
    // If a receiver destroyed the director, its members must not be touched any more.
    if (self) {
        batch.clear();
        if (pending_.empty()) pending_.swap(batch);  // keep the buffer
    }
    return self && playSerial_ == serial;
}

void PlayableDirector::Tick(double dt) {
    if (state_ != PlayState::Playing) return;
    if (!asset_) {
        Stop();
        return;
    }
    // The negated comparison also catches NaN, which would otherwise spread into time_.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    Ref<PlayableDirector> self(this);
    const double d = asset_->duration;

    // The first tick ignores dt, so the starting frame is shown and signals placed exactly on it
    // fire. It is also the only tick that fires retroactive signals.
    if (firstEvaluate_) {
        firstEvaluate_ = false;
        EvaluateTracks(time_);
        if (!self || state_ != PlayState::Playing) return;
        if (!FireSignals(time_, time_, true, true)) return;
        if (!self || state_ != PlayState::Playing) return;
        if (extrapolationMode == DirectorWrapMode::None && time_ >= d) Stop();
        return;
    }

    double from = time_;
    double to = from + dt;
    switch (extrapolationMode) {
        case DirectorWrapMode::Hold: {
            to = std::min(to, d);
            time_ = to;
            EvaluateTracks(to);
            // Once the end is reached, from and to are equal, so the last frame is applied on
            // every tick but no signal repeats.
            if (self && state_ == PlayState::Playing && to > from) FireSignals(from, to, false, false);
            return;
        }
        case DirectorWrapMode::None: {
            // Worked out before to is clamped. The final frame and its signals come before Stop,
            // which would otherwise reset the time and end the run.
            bool finished = to >= d;
            to = std::min(to, d);
            time_ = to;
            EvaluateTracks(to);
            if (!self || state_ != PlayState::Playing) return;
            if (to > from && !FireSignals(from, to, false, false)) return;
            if (self && state_ == PlayState::Playing && finished) Stop();
            return;
        }
        case DirectorWrapMode::Loop: {
            // A loop without length cannot be wrapped, as fmod by zero gives NaN, so it stays at
            // 0.
            if (!(d > 0)) {
                time_ = 0;
                EvaluateTracks(0);
                return;
            }
            if (to < d) {
                time_ = to;
                EvaluateTracks(to);
                if (self && state_ == PlayState::Playing) FireSignals(from, to, false, false);
                return;
            }
            // Past the end: the rest of this lap, then the start of the next (a very long frame
            // plays at most one lap of signals).
            double wrapped = std::fmod(to, d);
            // With a duration of 10, a step from 9.5 by 1 wraps to 0.5. The tracks are applied at
            // 0.5, then signals fire for 9.5 to 10 and for 0 to 0.5, with 0 itself included.
            time_ = wrapped;
            EvaluateTracks(wrapped);
            if (!self || state_ != PlayState::Playing) return;
            if (!FireSignals(from, d, false, false)) return;
            // Only emit-once signals consult the fired flags, so a new lap needs no reset.
            FireSignals(0, wrapped, true, false);
            return;
        }
    }
}

void PlayableDirector::UpdateAllDirectors() {
    static std::vector<Ref<PlayableDirector>> list;
    list.clear();
    // Ticking can create or destroy directors and so change the instance list, which is why
    // references are collected first and checked again before each tick.
    for (Component* c : StaticType().instances) {
        auto* d = static_cast<PlayableDirector*>(c);
        if (d && !d->IsDestroying() && d->state_ == PlayState::Playing && d->isActiveAndEnabled() &&
            d->timeUpdateMode != DirectorUpdateMode::Manual)
            list.emplace_back(d);
    }
    for (auto& r : list) {
        PlayableDirector* d = r.get();
        if (!d || d->IsDestroying() || !d->isActiveAndEnabled()) continue;
        double dt = d->timeUpdateMode == DirectorUpdateMode::UnscaledGameTime ? Time::unscaledDeltaTime()
                                                                               : Time::deltaTime();
        d->Tick(dt);
    }
    // Drops the references but keeps the vector's buffer for the next update.
    list.clear();
}

SKY_DEFINE_COMPONENT(PlayableDirector) {
    RegisterEnum<DirectorWrapMode>(
        {{"Hold", DirectorWrapMode::Hold}, {"Loop", DirectorWrapMode::Loop}, {"None", DirectorWrapMode::None}});
    RegisterEnum<DirectorUpdateMode>({{"GameTime", DirectorUpdateMode::GameTime},
                                      {"UnscaledGameTime", DirectorUpdateMode::UnscaledGameTime},
                                      {"Manual", DirectorUpdateMode::Manual}});
    RegisterEnum<PlayState>(
        {{"Stopped", PlayState::Stopped}, {"Playing", PlayState::Playing}, {"Paused", PlayState::Paused}});
    r.Field("playableAsset", &PlayableDirector::playableAsset);
    r.Field("playOnAwake", &PlayableDirector::playOnAwake);
    r.Field("extrapolationMode", &PlayableDirector::extrapolationMode);
    r.Field("timeUpdateMode", &PlayableDirector::timeUpdateMode);
    r.Field("initialTime", &PlayableDirector::initialTime);
    r.Field("bindings", &PlayableDirector::bindings);
    r.Field("played", &PlayableDirector::played);
    r.Field("paused", &PlayableDirector::paused);
    r.Field("stopped", &PlayableDirector::stopped);
    // Play is overloaded, so a call by name is sorted out here: a non-empty string selects the
    // asset, and any other value plays the current one.
    r.MethodFn("Play", [](PlayableDirector& d, const Value& v) {
        if (auto s = std::get_if<std::string>(&v); s && !s->empty()) d.Play(*s);
        else d.Play();
    });
    r.Method("Pause", &PlayableDirector::Pause);
    r.Method("Resume", &PlayableDirector::Resume);
    r.Method("Stop", &PlayableDirector::Stop);
}

}  // namespace engine
