#pragma once
// Runs the real `skyline` executable headless in a scratch folder, as a player's machine would.
#include "engine/Json.hpp"
#include "engine/PrefStore.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class SkylineRunTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("skyline-run-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A saved game as an earlier run leaves it.
    void SaveInts(std::initializer_list<std::pair<const char*, int>> values) {
        engine::PrefStore store;
        ASSERT_TRUE(store.Open((dir / "data" / "prefs.sqlite").string()));
        for (auto& [key, value] : values) store.SetInt(key, value);
        store.Flush();
        store.Close();
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Wait status of `skyline --headless --data-dir <scratch> <args>`; output goes to out.txt,
    // the log of the last run to <scratch>/data/last-run.log. Without a --scene the run starts in the
    // gameplay scene, past the start-up screens a player's launch shows.
    int Run(const std::string& args, const std::string& exe = SKYLINE_EXE) {
        return std::system(Command(args, exe).c_str());
    }
    // The shell command of that run.
    std::string Command(const std::string& args, const std::string& exe = SKYLINE_EXE) {
        const std::string scene = args.find("--scene") == std::string::npos ? " --scene GamePlay" : "";
        return "XDG_STATE_HOME=" + (dir / "state").string() + " " + exe + " --headless --data-dir " +
               (dir / "data").string() + scene + " " + args + " > " + (dir / "out.txt").string() + " 2>&1";
    }
    // The exit code of that run (-1 when it did not exit by itself).
    int ExitCode(const std::string& args, const std::string& exe = SKYLINE_EXE) {
        const int status = Run(args, exe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Output() { return ReadText(dir / "out.txt"); }
    // Starts `skyline --data-dir <scratch> <args>` in the background (a window unless --headless is
    // among them) and waits until it has opened its store, when its signals are caught, then `settle`.
    pid_t Start(const std::vector<std::string>& args, std::chrono::milliseconds settle = std::chrono::milliseconds(300)) {
        std::filesystem::remove(dir / "out.txt");
        pid_t pid = fork();
        if (pid == 0) {
            std::string out = (dir / "out.txt").string();
            FILE* f = std::freopen(out.c_str(), "w", stdout);
            (void)f;
            dup2(fileno(stdout), 2);
            std::vector<std::string> all = {SKYLINE_EXE, "--data-dir", (dir / "data").string()};
            if (std::find(args.begin(), args.end(), "--scene") == args.end()) all.insert(all.end(), {"--scene", "GamePlay"});
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(SKYLINE_EXE, argv.data());
            _exit(127);
        }
        for (int i = 0; i < 600 && Output().find("Preferences") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(settle);
        return pid;
    }
    // The exit code of a run from Start (-1 when a signal ended it).
    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The report's events of one name, in order.
    static std::vector<engine::Json> Events(const engine::Json& report, const std::string& what) {
        std::vector<engine::Json> out;
        for (const auto& e : report["events"])
            if (e["what"] == what) out.push_back(e);
        return out;
    }
    // Index of the first event from `from` on with that name whose text holds `contains`; -1 if none.
    static int FindEvent(const engine::Json& events, int from, const std::string& what, const std::string& contains = "") {
        for (int i = std::max(0, from); i < static_cast<int>(events.size()); ++i)
            if (events[i]["what"] == what && (contains.empty() || events[i].dump().find(contains) != std::string::npos))
                return i;
        return -1;
    }
    // Each {name, text} found after the one before it, starting after index `at`; the last index.
    template <size_t N>
    static int ExpectEventsInOrder(const engine::Json& events, const char* const (&order)[N][2], int at = -1) {
        for (const auto& step : order) {
            SCOPED_TRACE(std::string(step[0]) + " " + step[1]);
            const int next = FindEvent(events, at + 1, step[0], step[1]);
            EXPECT_GT(next, at) << events.dump(1);
            if (next <= at) return -1;
            at = next;
        }
        return at;
    }
    engine::Json ReadJson(const std::string& name) {
        std::ifstream in(dir / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return engine::Json::parse(ss.str());
    }
};
