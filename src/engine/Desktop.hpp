#pragma once
// The desktop around the game: starting a helper program (with an argument vector, never
// through a shell) and showing a notification through the session's freedesktop notification
// service over D-Bus.
#include <string>
#include <vector>

namespace engine::Desktop {

// Starts argv[0] (looked up on PATH) without waiting for it; false when it could not start.
bool Spawn(const std::vector<std::string>& argv);
// Shows a notification now; false (and the caller logs instead) without a session bus or
// when the notifier could not start.
bool Notify(const std::string& appName, const std::string& title, const std::string& body);
// The text in GVariant's quoted string form, as the D-Bus caller reads its arguments.
std::string GVariantString(const std::string& text);

}  // namespace engine::Desktop
