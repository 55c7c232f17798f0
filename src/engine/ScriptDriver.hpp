#pragma once
// Scripted input for headless runs and tests: at given times press, hold or release
// named buttons, set named axes, tap UI elements by object name, call a method by name,
// build a template or move an object (test fixtures in a level).
//
//   {"steps": [
//     {"at": 1.0, "press": "Jump"},
//     {"at": 2.0, "hold": "Fire", "for": 0.5},
//     {"at": 3.0, "release": "Fire"},
//     {"at": 3.0, "axis": "Horizontal", "value": 1},
//     {"at": 4.0, "tap": "StartButton"},
//     {"at": 5.0, "key": "Space"},                       down for one frame
//     {"at": 5.0, "keyHold": "W", "for": 1.5},           or "keyRelease": "W" later
//     {"at": 6.0, "touch": [200, 150], "finger": 0, "for": 0.5},   no "for": lifts next frame
//     {"at": 6.2, "touchMove": [260, 150], "finger": 0},
//     {"at": 7.0, "touchEnd": 0},
//     {"at": 7.5, "look": [300, 0], "for": 0.5},         the mouse moved [dx, dy] px (up +y) over "for"
//     {"at": 8.0, "call": "SubstractHealth", "object": "Player", "arg": 1000},
//     {"at": 9.0, "spawn": "TestEnemy", "name": "Enemy1", "position": [4, 0, 2], "yaw": 90},
//     {"at": 9.5, "place": "Player", "position": [0, 30, 0], "yaw": 180}
//   ]}
// A call sends a named message (methods by name) to the first active object of that name.
// A spawn builds a template into the active scene (renamed when "name" is given); a place
// moves the first active object of that name (keeping its rotation without "yaw", and a body's
// velocity: a moved fixture goes on as it went, it is not set down at rest; with "near":
// "<object>" the position is an offset from that object's). Both are
// events in the run report ("object spawned", "object placed").
// "at" is seconds of real time since the script started ("frame" may be given instead).
//
// Steps that play like a player holding keys, so a run does not hang on exact timings:
//     {"at": 10, "steer": "Car", "to": [5, 0, 115], "turn": "Horizontal", "throttle": "Vertical",
//      "arrive": 3, "speed": 12, "timeout": 30, "wait": true}
//   sets the two axes each frame from the heading error (times "turnGain", 2 by default, per
//   radian) and the distance until the object is within "arrive" metres (3) of the target on the
//   ground plane; then holds the throttle back (-1) while it still moves forward and lets go of
//   both axes once it is stopped. With "speed" (m/s) the throttle eases toward that speed, lifts
//   off before the arrival circle and brakes when well above it; without it the throttle is
//   full ahead, less while the target is off to a side. "heading" names another object whose
//   forward is the heading (the camera, for a walker that moves relative to it). The axis names
//   default to "Horizontal" and "Vertical". "to" may name an object instead (or a child by path,
//   "Bike/Handle"), followed each frame, plus "offset" [x, y, z]. With "stop": false an arrival
//   does not brake and leaves the axes to the next steer. A new steer of the same object takes over. Report
//   events "object steered" and "object arrived" (position, speed); a steer that runs out of
//   "timeout" seconds (30) is a failed step, lets go of the axes and notes "object steer failed".
//     {"at": 20, "waitFor": "light changed", "contains": "Go", "timeout": 40}
//   waits until a report event of that name (whose detail, as JSON text, holds "contains") is
//   noted after the step began; "timeout" seconds (40) without one is a failed step. With
//   "already": true an event noted since the previous waitFor found its own counts too (a fight
//   of timed punches may end before the wait for its end begins).
// A waitFor, and a steer with "wait": true until it arrives or fails, hold the script clock: every
// later step (and the release of a running hold) moves later by the time waited.
//
// Saved keys may be set before the first frame, as an earlier run would have left them:
//   {"prefs": {"CurrentLevel": 1, "LevelUnlocked": 2, "MasterVolume": -10.0, "Name": "x"},
//    "steps": [...]}
// Whole numbers are stored as integers, other numbers as floats, strings as strings.
//
// A step that finds nothing to act on (no UI element to tap, no object or no receiver for a
// call) is a failed step: warned about once per distinct message and counted.
#include "engine/Json.hpp"

#include <string>

namespace engine::ScriptDriver {

// False (with an error logged) when the file cannot be read or a step is malformed.
bool LoadFile(const std::string& path);
bool Load(const Json& script, const std::string& sourceName = "script");
void Clear();
// Steps not yet run.
size_t Pending();
// Writes the script's saved keys into the global preference store (open it first).
void ApplyPrefs();
// Steps run so far that found nothing to act on.
int FailedSteps();

}  // namespace engine::ScriptDriver
