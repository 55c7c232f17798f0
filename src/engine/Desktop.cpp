/*
 * Starts other programs without waiting for them, and shows desktop notifications by running gdbus
 * with the texts quoted as GVariant strings.
 */
#include "engine/Desktop.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace engine::Desktop {

bool Spawn(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    // argv needs writable char pointers; they point into this copy, which must not change before
    // the spawn.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // True says only that the program started: its exit status is read by the thread and
    // discarded.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reaped when it ends so it leaves no zombie; the game does not wait for it.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::string GVariantString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // The text a"b comes out as "a\"b", outer quotes included; a newline or other control
        // character becomes a space.
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

bool Notify(const std::string& appName, const std::string& title, const std::string& body) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a session bus address nothing is started.
    if (!bus || !*bus) return false;
    return Spawn({"gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                  "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify", GVariantString(appName),
                  "0", "\"\"", GVariantString(title), GVariantString(body), "[]", "{}", "-1"});
}

}  // namespace engine::Desktop
