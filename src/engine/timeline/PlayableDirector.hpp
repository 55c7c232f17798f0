#pragma once
// Plays a cut-scene (a timeline asset by name) on scene objects bound to its tracks:
// activation spans, transform keys, signals calling methods by name, and camera shots that
// take the camera brain for their span and then hand it back to priority selection.
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/timeline/TimelineAsset.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class CameraBrain;
class GameObject;

enum class PlayState { Stopped, Playing, Paused };
// What happens at the end: hold the last frame (still playing), loop, or stop.
enum class DirectorWrapMode { Hold, Loop, None };
enum class DirectorUpdateMode { GameTime, UnscaledGameTime, Manual };

class PlayableDirector final : public Component {
    SKY_COMPONENT(PlayableDirector, Component)
public:
    std::string playableAsset;  // timeline asset name
    bool playOnAwake = true;    // plays whenever the director is enabled
    DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;
    double initialTime = 0;
    // Scene objects by track name (and by camera-clip binding name).
    std::map<std::string, Ref<GameObject>> bindings;
    Event<PlayableDirector*> played;
    Event<PlayableDirector*> paused;
    Event<PlayableDirector*> stopped;

    // The asset named by playableAsset (loaded on first use); null when missing.
    const TimelineAsset* timeline();
    void Play();
    // Switches to another asset (stopping the current one) and plays it.
    void Play(const std::string& assetName);
    void Pause();
    void Resume();
    // Applies the activation tracks' post-playback states, hands the camera back, time to the start.
    void Stop();
    // Applies the tracks at the current time now (while playing or paused); fires no signals.
    void Evaluate();

    PlayState state() const { return state_; }
    double time() const { return time_; }
    // A jump: signals between the old and new time do not fire.
    void SetTime(double seconds);
    double duration();

    void SetGenericBinding(const std::string& trackName, GameObject* object);
    void SetGenericBinding(const std::string& trackName, Component* component);
    void ClearGenericBinding(const std::string& trackName);
    GameObject* GetGenericBinding(const std::string& trackName) const;

    // Advances playback by `deltaTime`; the timeline module calls it in the animation phase.
    void Tick(double deltaTime);
    static void UpdateAllDirectors();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct TrackState {
        bool hadObject = false;
        bool originalActive = false;
        int overrideId = 0;
        Ref<CameraBrain> brain;
        const TimelineClip* clip = nullptr;
        size_t firstSignal = 0;  // offset into signalFired_
    };
    struct PendingSignal {
        double time;
        size_t track;
        size_t index;
    };
    bool EnsureAsset();
    void EvaluateTracks(double t);
    // Fires the signals in (from, to]; also `from` itself when `includeFrom`; earlier retroactive ones too
    // when `retroactive`. False when playback was stopped or restarted by a receiver.
    bool FireSignals(double from, double to, bool includeFrom, bool retroactive);
    void ReleaseCamera(TrackState& ts);
    CameraBrain* ResolveBrain(const TimelineTrack& track);
    GameObject* Bound(const std::string& key) const;
    void WarnUnbound(const std::string& key, const char* what) const;

    std::shared_ptr<const TimelineAsset> asset_;
    std::string loadedName_;
    PlayState state_ = PlayState::Stopped;
    double time_ = 0;
    bool firstEvaluate_ = false;
    uint64_t playSerial_ = 0;
    std::vector<TrackState> tracks_;
    std::vector<uint8_t> signalFired_;
    std::vector<PendingSignal> pending_;
};

}  // namespace engine
