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
//     {"at": 8.0, "call": "SubstractHealth", "object": "Player", "arg": 1000},
//     {"at": 9.0, "spawn": "TestEnemy", "name": "Enemy1", "position": [4, 0, 2], "yaw": 90},
//     {"at": 9.5, "place": "Player", "position": [0, 30, 0], "yaw": 180}
//   ]}
// A call sends a named message (methods by name) to the first active object of that name.
// A spawn builds a template into the active scene (renamed when "name" is given); a place
// moves the first active object of that name (keeping its rotation without "yaw"). Both are
// events in the run report ("object spawned", "object placed").
// "at" is seconds of real time since the script started ("frame" may be given instead).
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
