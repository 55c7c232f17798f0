#pragma once
// A cut-scene as data: assets/timelines/<Name>.json (searched in sub-folders too).
//
//   {
//     "duration": 6,                      optional; else the end of the last clip, key or signal
//     "tracks": [
//       {"name": "Door", "type": "activation", "postPlayback": "Inactive",
//        "clips": [{"start": 1, "end": 3}]},                      "duration" may replace "end"
//       {"name": "Car", "type": "transform", "space": "world", "interpolation": "linear",
//        "keys": [{"time": 0, "position": [0, 0, 0], "rotation": [0, 90, 0]}, ...]},
//       {"name": "Cues", "type": "signal",
//        "signals": [{"time": 2, "method": "Explode", "component": "Bomb", "arg": 3,
//                     "retroactive": false, "emitOnce": false}]},
//       {"name": "Shots", "type": "camera",
//        "clips": [{"start": 0, "end": 4, "camera": "ShotA", "blendIn": 0.5}]}
//     ]
//   }
//
// Tracks reach scene objects through the director's bindings by track name; a camera clip's
// "camera" is a key of the same table naming the object with the virtual camera.
#include "engine/Json.hpp"
#include "engine/Math.hpp"
#include "engine/Value.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TimelineTrackKind { Activation, Transform, Signal, Camera };
// What an activation track leaves on its object when the director stops.
enum class ActivationPostPlayback { Active, Inactive, Revert, LeaveAsIs };
enum class KeyInterpolation { Linear, Smooth, Step };

struct TimelineClip {
    double start = 0;
    double end = 0;
    std::string camera;   // camera clips: binding key of the virtual camera
    float blendIn = 0.f;  // camera clips: seconds of blend into this shot; 0 cuts
};

struct TimelinePositionKey {
    double time = 0;
    Vector3 value{0, 0, 0};
};
struct TimelineRotationKey {
    double time = 0;
    Quaternion value{1, 0, 0, 0};
};

struct TimelineSignal {
    double time = 0;
    std::string method;
    std::string component;  // empty: every component of the object (a message)
    Value argument;
    bool retroactive = false;  // fires when playback starts past it
    bool emitOnce = false;     // once per play, even when looping
};

struct TimelineTrack {
    std::string name;
    TimelineTrackKind kind = TimelineTrackKind::Activation;
    bool muted = false;
    std::vector<TimelineClip> clips;  // sorted by start
    ActivationPostPlayback postPlayback = ActivationPostPlayback::LeaveAsIs;
    std::vector<TimelinePositionKey> positionKeys;  // sorted by time
    std::vector<TimelineRotationKey> rotationKeys;
    bool worldSpace = false;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<TimelineSignal> signals;  // sorted by time

    // The clip covering `t` (the later one where clips overlap), or null.
    const TimelineClip* ClipAt(double t, double duration) const;
    bool SamplePosition(double t, Vector3& out) const;
    bool SampleRotation(double t, Quaternion& out) const;
};

struct TimelineAsset {
    std::string name;
    std::string file;
    double duration = 0;
    std::vector<TimelineTrack> tracks;

    const TimelineTrack* FindTrack(const std::string& trackName) const;

    // By asset name, cached; null (an error logged once) when missing or unreadable.
    static std::shared_ptr<const TimelineAsset> Load(const std::string& name);
    // Reads a parsed file; malformed parts are reported with the file and field and skipped.
    static std::shared_ptr<TimelineAsset> FromJson(const Json& j, const std::string& name,
                                                   const std::string& file);
    static bool Exists(const std::string& name);
    static void ClearCache();
};

}  // namespace engine
