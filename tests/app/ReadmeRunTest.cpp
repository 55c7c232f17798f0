// The README's commands as a new developer runs them: every command block that can run headless
// is run as written (with `skyline` on the PATH, as the README says to put it, on a fresh store in
// a scratch folder beside the tree's tools/) and must exit 0. A block the test cannot run says why
// below; a block it does not know fails, so a new example is never left unchecked.
#include "SkylineRun.hpp"

#include <future>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(SKYLINE_ASSETS_DIR).parent_path();

// The README's indented code blocks, each as its lines without the indent.
std::vector<std::vector<std::string>> CodeBlocks(const std::string& text) {
    std::vector<std::vector<std::string>> blocks;
    std::istringstream in(text);
    std::string line, previous = "";
    bool inBlock = false;
    while (std::getline(in, line)) {
        const bool code = line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos;
        if (code && (inBlock || previous.empty())) {
            if (!inBlock) blocks.emplace_back();
            blocks.back().push_back(line.substr(4));
            inBlock = true;
        } else if (!line.empty() || !inBlock) {
            inBlock = false;
        }
        previous = line;
    }
    return blocks;
}

// Why a block is not run here; empty for a block to run.
std::string NotRunBecause(const std::string& first) {
    const struct {
        const char* start;
        const char* why;
    } known[] = {
        {"scripts/play", "opens a window and plays until closed"},
        {"scripts/test", "the whole suite, this test among it"},
        {"tools/readme-pictures.sh", "a window on Xvfb; CI runs it with --check"},
        {"tools/tour-pictures.sh", "half an hour in a window on Xvfb; Tour2RunTest plays the same tour headless"},
        {"export PATH=", "the PATH every run here is given"},
        {"build/release/tools/adservice", "a server in the background and a window; the ads' run test plays the same"},
        {"build/release/tools/collector", "a server in the background; the online services' run test plays the same loop"},
        {"cmake --install", "CommandLineRunTest.AnInstalledGameFindsItsDataBesideItself installs into a scratch prefix"},
        {"skyline [", "the synopsis, not a command"},
        {"the tour headless", "a benchmark's output"},
    };
    for (const auto& k : known)
        if (first.rfind(k.start, 0) == 0) return k.why;
    return {};
}

using ReadmeRunTest = SkylineRunTest;

TEST_F(ReadmeRunTest, EveryHeadlessCommandOfTheReadmeRunsAsWritten) {
    const auto blocks = CodeBlocks(ReadText(kSource / "README.md"));
    ASSERT_GE(blocks.size(), 8u) << "the README's code blocks were not found";
    std::vector<std::string> commands;
    for (const auto& block : blocks) {
        if (!NotRunBecause(block[0]).empty()) continue;
        for (const std::string& line : block) {
            ASSERT_NE(line.find("skyline "), std::string::npos)
                << "a README command this test does not know; run it here or say why not: " << line;
            EXPECT_NE(line.find("--headless"), std::string::npos) << "runs without a window: " << line;
            commands.push_back(line);
        }
    }
    ASSERT_GE(commands.size(), 6u);
    const std::string path = fs::path(SKYLINE_EXE).parent_path().string();
    std::vector<std::future<int>> runs;
    for (size_t i = 0; i < commands.size(); ++i) {
        const fs::path where = dir / ("run" + std::to_string(i));
        fs::create_directories(where);
        fs::create_symlink(kSource / "tools", where / "tools");
        // A fresh machine: the default data folder is an empty one of this run's own.
        const std::string cmd = "cd " + where.string() + " && PATH=" + path + ":\"$PATH\" XDG_DATA_HOME=" +
                                (where / "share").string() + " " + commands[i] + " > " + (where / "out.txt").string() +
                                " 2>&1";
        runs.push_back(std::async(std::launch::async, [cmd] { return std::system(cmd.c_str()); }));
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        const int status = runs[i].get();
        SCOPED_TRACE(commands[i]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(dir / ("run" + std::to_string(i)) / "out.txt");
        // Each example writes its report where it says.
        if (commands[i].find("--report r.json") != std::string::npos) {
            EXPECT_EQ(ReadJson("run" + std::to_string(i) + "/r.json")["errors"], 0);
        }
    }
}

}  // namespace
