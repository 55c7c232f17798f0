// The window front end is a module the game loads only when it opens a window: the real
// executable's mappings at the end of its run show which libraries it loaded, and a game whose
// module is missing or broken stops with one clear error and its saves untouched.
#include "SkylineRun.hpp"
#include "XvfbDisplay.hpp"

#include <link.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <cstring>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Libraries of the window and sound stack (and their chains) that a headless run must not load.
constexpr const char* kWindowStack[] = {"libskyline-window", "libSDL2", "libepoxy", "libopenal", "libstb",
                                        "libX11",            "libxcb",  "libwayland", "libpulse", "libdbus",
                                        "libsndfile",        "libasound", "libGLX",  "libxkbcommon"};

class WindowModuleRunTest : public SkylineRunTest {
protected:
    struct Ended {
        int code = -1;     // exit code, -1 when a signal ended it
        std::string maps;  // /proc/<pid>/maps as the process was exiting
    };
    // Runs `exe args` (output to out.txt) traced only to be stopped as it exits, when every library
    // it ever loaded is still mapped; reads its mappings there and lets it finish.
    Ended RunToExit(const std::string& exe, const std::vector<std::string>& args, bool display) {
        Ended ended;
        const std::string out = (dir / "out.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            if (!display) {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
            }
            // The leak check stops the world with ptrace of its own, which a traced process cannot.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            FILE* f = std::freopen(out.c_str(), "w", stdout);
            (void)f;
            dup2(fileno(stdout), 2);
            std::vector<std::string> all = {exe, "--data-dir", (dir / "data").string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return ended;  // stopped at exec
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        while (waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status)) {
                ended.code = WEXITSTATUS(status);
                break;
            }
            if (WIFSIGNALED(status)) break;
            if (!WIFSTOPPED(status)) continue;
            int forward = 0;
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) ended.maps = ReadText("/proc/" + std::to_string(pid) + "/maps");
            else forward = WSTOPSIG(status);  // the game's own signals go on to it
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(forward)));
        }
        return ended;
    }
    static std::vector<std::string> Loaded(const std::string& maps) {
        std::vector<std::string> found;
        for (const char* lib : kWindowStack)
            if (maps.find(std::string("/") + lib) != std::string::npos) found.emplace_back(lib);
        return found;
    }
    std::vector<std::string> Fixture(std::vector<std::string> args) {
        args.insert(args.end(), {"--assets", SKYLINE_FIXTURES_DIR "/window", "--scene", "WindowFixture"});
        return args;
    }
    // A copy of the game in <scratch>/game/bin (a hard link where the file system allows), and
    // where its window module belongs beside it.
    std::pair<std::string, fs::path> MovedGame() {
        const fs::path bin = dir / "game" / "bin";
        fs::create_directories(bin);
        const fs::path exe = bin / "skyline";
        std::error_code ec;
        fs::create_hard_link(SKYLINE_EXE, exe, ec);
        if (ec) fs::copy_file(SKYLINE_EXE, exe);
        const fs::path rel = fs::relative(SKYLINE_WINDOW_MODULE_FILE, fs::path(SKYLINE_EXE).parent_path());
        return {exe.string(), (bin / rel).lexically_normal()};
    }
};

TEST_F(WindowModuleRunTest, HeadlessRunsLoadNoneOfTheWindowStackAndAWindowLoadsItWhenItOpens) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use()) << "Xvfb (Debian package xvfb) did not start";
    const std::string city = WriteFile("city.json", R"({"prefs": {"CurrentLevel": 1, "LevelUnlocked": 2}, "steps": []})");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool display;
        bool windowed;  // the window stack is expected, and the log's window line
    } cases[] = {
        {"the city, headless", {"--headless", "--frames", "5", "--scene", "GamePlay", "--script", city}, true, false},
        {"the fixture, headless", Fixture({"--headless", "--frames", "30"}), true, false},
        {"no display: headless in real time", Fixture({"--frames", "3"}), false, false},
        {"a window", Fixture({"--frames", "5", "--window", "320x240"}), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended e = RunToExit(SKYLINE_EXE, c.args, c.display);
        ASSERT_EQ(e.code, 0) << Output();
        ASSERT_NE(e.maps.find("libBulletDynamics"), std::string::npos) << "the mappings were read: " << e.maps;
        const std::vector<std::string> loaded = Loaded(e.maps);
        if (c.windowed) {
            EXPECT_NE(Output().find("window 320x240"), std::string::npos) << Output();
            for (const char* lib : {"libskyline-window", "libSDL2", "libepoxy", "libopenal"})
                EXPECT_NE(std::find(loaded.begin(), loaded.end(), lib), loaded.end()) << lib;
        } else {
            EXPECT_TRUE(loaded.empty()) << "loaded: " << ::testing::PrintToString(loaded);
        }
        if (!c.display) {
            EXPECT_NE(Output().find("no display"), std::string::npos) << Output();
        }
    }
}

// The path of a library this process has loaded whose name holds `part`.
std::string LoadedLibrary(const char* part) {
    std::pair<const char*, std::string> want{part, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* w = static_cast<std::pair<const char*, std::string>*>(data);
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find(w->first) != std::string_view::npos && w->second.empty()) w->second = name;
            return 0;
        },
        &want);
    return want.second;
}

TEST_F(WindowModuleRunTest, AGameWithoutItsWindowModuleSaysWhichFileAndWhyAndLosesNothing) {
    const auto [exe, module] = MovedGame();
    SaveInts({{"CurrentLevel", 3}, {"Money", 1234}});
    const std::string report = (dir / "r.json").string();
    struct Case {
        const char* name;
        std::string module;  // what lies where the module belongs: a file to link, text, or nothing
        bool text;
        const char* why;  // in the error line
    } cases[] = {
        {"missing", "", false, "No such file"},
        {"not a library", "this is no library", true, "could not be loaded"},
        {"another library", LoadedLibrary("libstdc++"), false, "has no skyline_open_window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(module.parent_path());
        if (!c.module.empty()) {
            fs::create_directories(module.parent_path());
            if (c.text) std::ofstream(module) << c.module;
            else fs::copy_file(c.module, module);
        }
        fs::remove(report);
        // A display is named, so the game must load its window; it stops before any frame.
        setenv("DISPLAY", ":nowhere", 1);
        const Ended e = RunToExit(exe, Fixture({"--frames", "5", "--report", report}), true);
        EXPECT_EQ(e.code, 2) << Output();
        const std::string out = Output();
        const std::string line = "the window cannot open: " + module.string();
        ASSERT_NE(out.find(line), std::string::npos) << out;
        EXPECT_EQ(out.find(line), out.rfind(line)) << "one line: " << out;
        EXPECT_NE(out.find(c.why), std::string::npos) << out;
        EXPECT_EQ(Loaded(e.maps), std::vector<std::string>{}) << "nothing of the window stack stays loaded";
        const engine::Json r = ReadJson("r.json");
        EXPECT_NE(r.value("error", std::string()).find(line), std::string::npos) << r.dump(1);
        EXPECT_EQ(r.value("frames", -1), 0) << r.dump(1);
        // A headless run of the same game needs no module.
        EXPECT_EQ(RunToExit(exe, Fixture({"--headless", "--frames", "3"}), true).code, 0) << Output();
    }
    engine::PrefStore store;
    ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
    EXPECT_EQ(store.GetInt("CurrentLevel", 0), 3);
    EXPECT_EQ(store.GetInt("Money", 0), 1234);
}

TEST_F(WindowModuleRunTest, TheGameFindsItsModuleBesideItselfWhereverItLies) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use()) << "Xvfb (Debian package xvfb) did not start";
    const auto [exe, module] = MovedGame();
    fs::create_directories(module.parent_path());
    std::error_code ec;
    fs::create_hard_link(SKYLINE_WINDOW_MODULE_FILE, module, ec);
    if (ec) fs::copy_file(SKYLINE_WINDOW_MODULE_FILE, module);
    const Ended e = RunToExit(exe, Fixture({"--frames", "5", "--window", "320x240"}), true);
    ASSERT_EQ(e.code, 0) << Output();
    EXPECT_NE(Output().find("window 320x240"), std::string::npos) << Output();
    EXPECT_NE(e.maps.find(module.string()), std::string::npos) << "the moved game's own module: " << e.maps;
}

}  // namespace
