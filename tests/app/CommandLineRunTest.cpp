// The executable as a newcomer meets it: clear refusals of bad input, the exit codes, the
// log of the last run, scripts that set saved keys and fail loudly, the installed layout.
#include "SkylineRun.hpp"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the game as a separate process and judges it from outside, by its exit code, printed text,
// JSON report and log file. Most runs go through ExitCode; where the data directory itself is
// under test, the command is built by hand and sent to the same out.txt, so Output reads it either
// way. A run overwrites that text, and a report written to the same path, so a test has to check
// or copy them before it starts the next run. Runs within one test can also share saved data,
// which makes their order matter.
class CommandLineRunTest : public SkylineRunTest {
protected:
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        // The search resumes one character after a match, so overlapping matches count too: "aa"
        // is found twice in "aaa".
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    std::string Report() { return (dir / "r.json").string(); }
    // Lines logged at the error level ("hh:mm:ss.mmm error ...").
    static size_t ErrorLines(const std::string& text) {
        size_t n = 0;
        std::istringstream in(text);
        // The time stamp fills columns 0 to 11, so " error " sits in columns 12 to 18 and a line
        // needs at least 20 characters to have any message after it. The length test comes first
        // because compare throws when its start lies past the end of the line. The word "error"
        // inside a message does not count.
        for (std::string line; std::getline(in, line);)
            if (line.size() > 19 && line.compare(12, 7, " error ") == 0) ++n;
        return n;
    }
};

TEST_F(CommandLineRunTest, BadNumbersAreRefusedInOneClearLine) {
    // The values fail in different ways: not a number, a sign, a fraction, and a whole number of
    // 23 digits that no 64-bit integer can hold. The words inf and nan are forms that standard
    // floating-point parsing accepts, and nan compares false with everything, so a bare "less than
    // 0" check would let it through.
    const std::pair<const char*, const char*> cases[] = {
        {"--frames abc", "--frames: expected a whole number of 0 or more"},
        {"--frames -3", "--frames: expected a whole number of 0 or more"},
        {"--frames 2.5", "--frames: expected a whole number of 0 or more"},
        {"--seconds inf", "--seconds: expected a number of seconds of 0 or more"},
        {"--seconds nan", "--seconds: expected a number of seconds of 0 or more"},
        {"--seconds -1", "--seconds: expected a number of seconds of 0 or more"},
        {"--seed -1", "--seed: expected a whole number of 0 or more"},
        {"--frames 99999999999999999999999", "--frames: expected a whole number of 0 or more"},
    };
    for (auto [args, message] : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(ExitCode(args), 1);
        const std::string out = Output();
        EXPECT_NE(out.find(message), std::string::npos) << out;
        EXPECT_LT(out.size(), 200u) << "one line, no range dump";
    }
    EXPECT_EQ(ExitCode("--log-level loud"), 1);
    // Valid values must still pass, a fraction of a second among them, so the refusals above
    // cannot come from rejecting everything.
    EXPECT_EQ(ExitCode("--seconds 0.5 --seed 7"), 0) << Output();
}

TEST_F(CommandLineRunTest, VersionAndHelpSayWhatTheyShould) {
    EXPECT_EQ(ExitCode("--version"), 0);
    // With start position 0, rfind can match at the very beginning and nowhere else, so this is a
    // "starts with" test.
    EXPECT_EQ(Output().rfind("skyline ", 0), 0u) << Output();
    EXPECT_EQ(ExitCode("--help"), 0);
    const std::string help = Output();
    EXPECT_NE(help.find("Exit codes:"), std::string::npos);
    // The two spaces on each side tie the digit to a column of the exit code table; a digit
    // elsewhere in the help would not match.
    for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  "})
        EXPECT_NE(help.find(code), std::string::npos) << code;
    EXPECT_NE(help.find("--log-level LEVEL"), std::string::npos) << help;
    EXPECT_NE(help.find("error or off (default info)"), std::string::npos) << help;
    EXPECT_NE(help.find("--frames N "), std::string::npos) << help;
    // No parser tags or lists for a person to decode.
    for (const char* clutter : {"TEXT", "Excludes:", "REQUIRED", ":FILE", "INT", "FLOAT"})
        EXPECT_EQ(help.find(clutter), std::string::npos) << clutter << " in\n" << help;
}

TEST_F(CommandLineRunTest, AMissingOrBrokenSceneStopsWithOneReasonAndAReport) {
    // The report is asked for even though nothing can play: it must still be written, with the
    // reason in "error" and 0 frames.
    EXPECT_EQ(ExitCode("--scene NoSuch --frames 1 --report " + Report()), 2);
    std::string out = Output();
    EXPECT_NE(out.find("no scene named NoSuch in " + (fs::path(SKYLINE_ASSETS_DIR) / "scenes").string()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("GamePlay"), std::string::npos) << "the scenes there are named";
    engine::Json r = ReadJson("r.json");
    EXPECT_NE(r["error"].get<std::string>().find("no scene named NoSuch"), std::string::npos);
    EXPECT_EQ(r["frames"], 0);

    // A copy of the data with a scene cut short.
    fs::copy(SKYLINE_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game is started on it.
    std::ofstream(dir / "assets" / "scenes" / "Broken.json") << R"({"objects": [)";
    EXPECT_EQ(ExitCode("--assets " + (dir / "assets").string() + " --scene Broken --frames 1 --report " + Report()), 2);
    out = Output();
    EXPECT_NE(out.find("Broken.json: not valid JSON"), std::string::npos) << out;
    // A scene that exists but does not parse must not also be reported as missing, and the failure
    // is logged as an error once, not again by each caller on the way out.
    EXPECT_EQ(out.find("missing scene"), std::string::npos) << out;
    EXPECT_EQ(ErrorLines(out), 1u) << out;
    EXPECT_NE(ReadJson("r.json")["error"].get<std::string>().find("not valid JSON"), std::string::npos);

    // Data without scenes is no game data.
    fs::create_directories(dir / "empty");
    EXPECT_EQ(ExitCode("--assets " + (dir / "empty").string() + " --frames 1"), 2);
    EXPECT_NE(Output().find("no game data"), std::string::npos) << Output();
}

TEST_F(CommandLineRunTest, ADataDirectoryThatCannotKeepSavesStopsTheStart) {
    // One path is a plain file, one cannot be created, and one is an existing directory that takes
    // no new files. The /proc paths refuse even root, so they need no check of the user.
    std::vector<std::string> unusable = {(dir / "a-file").string(), "/proc/self/skyline-saves", "/proc/self"};
    std::ofstream(dir / "a-file") << "not a folder";
    // Root ignores permission bits and could write to a read-only folder, so this case is added
    // for other users alone.
    if (::geteuid() != 0) {
        fs::create_directories(dir / "read-only");
        fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
        unusable.push_back((dir / "read-only").string());
    }
    for (const std::string& place : unusable) {
        SCOPED_TRACE(place);
        const std::string cmd = "XDG_STATE_HOME=" + (dir / "state").string() + " " + SKYLINE_EXE +
                                " --headless --frames 5 --data-dir " + place + " --report " + Report() + " > " +
                                (dir / "out.txt").string() + " 2>&1";
        // system returns a wait status, not the exit code, so WIFEXITED has to hold before
        // WEXITSTATUS means anything.
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_NE(Output().find("data directory " + place), std::string::npos) << Output();
        EXPECT_EQ(ReadJson("r.json")["frames"], 0) << "nothing played";
    }
    // Gives back the write permission, without which nothing inside the folder could be deleted.
    if (::geteuid() != 0) fs::permissions(dir / "read-only", fs::perms::owner_all);
}

TEST_F(CommandLineRunTest, TheLastRunIsLoggedInItsDataFolder) {
    const fs::path log = dir / "data" / "last-run.log";
    // Leaves a recognisable name in the log. Its absence after the next run shows that the log is
    // replaced and not appended to.
    ASSERT_EQ(ExitCode("--frames 3 --scene NoSuchFirst"), 2);
    EXPECT_NE(ReadText(log).find("no scene named NoSuchFirst"), std::string::npos);
    ASSERT_EQ(ExitCode("--frames 3"), 0);
    std::string text = ReadText(log);
    EXPECT_NE(text.find("Preferences"), std::string::npos) << text;
    EXPECT_EQ(text.find("NoSuchFirst"), std::string::npos) << "only the last run";
    // Only errors: the information lines go.
    ASSERT_EQ(ExitCode("--frames 3 --log-level error"), 0);
    // This text is also the baseline for the last check of the test, so no later run here may use
    // the first data folder.
    text = ReadText(log);
    EXPECT_EQ(text.find(" info "), std::string::npos) << text;
    EXPECT_EQ(Output().find(" info "), std::string::npos) << Output();
    // Another data folder keeps a log of its own; this one's stays.
    const std::string other = std::string(SKYLINE_EXE " --headless --frames 3 --scene NoSuchOther --data-dir ") +
                              (dir / "other").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    const int status = std::system(other.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(ReadText(dir / "other" / "last-run.log").find("NoSuchOther"), std::string::npos);
    EXPECT_EQ(ReadText(log), text) << "the first folder's log is left alone";
}

TEST_F(CommandLineRunTest, ScriptPrefsAndStepsThatFindNothing) {
    // A fresh store, and a script that starts from a saved game at level 1.
    const std::string good = WriteFile("good.json", R"({"prefs": {"CurrentLevel": 1, "LevelUnlocked": 2},
        "steps": [{"at": 1, "tap": "ShootingModeButton"}]})");
    // A fresh store would load Level0; GenericLevel shows that the script's prefs were in place
    // before the level was chosen. Zero failed steps means the tap found its button.
    ASSERT_EQ(ExitCode("--seconds 3 --script " + good + " --report " + Report()), 0) << Output();
    engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["game"]["level"], 1);
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
    EXPECT_EQ(r["scriptFailedSteps"], 0);

    const std::string broken = WriteFile("broken.json", R"({"steps": [
        {"at": 0.5, "tap": "NoSuchButton"}, {"at": 1, "tap": "NoSuchButton"}, {"at": 1.5, "tap": "NoSuchButton"},
        {"at": 2, "call": "SubstractHealth", "object": "Nobody", "arg": 5},
        {"at": 2.2, "press": "Jump"}, {"at": 2.4, "press": "NoSuchAction"}]})");
    EXPECT_EQ(ExitCode("--seconds 3 --script " + broken + " --report " + Report()), 3);
    const std::string out = Output();
    // Three taps miss the same button, yet its name is printed once: repeats are kept out of the
    // output but still counted below.
    EXPECT_EQ(Count(out, "NoSuchButton"), 1u) << out;
    EXPECT_EQ(Count(out, "Nobody"), 1u) << out;
    // A press of a button the game reads acts; one nothing reads acted on nothing.
    EXPECT_EQ(Count(out, "nothing read the button NoSuchAction it pressed"), 1u) << out;
    EXPECT_EQ(Count(out, "the button Jump"), 0u) << out;
    r = ReadJson("r.json");
    // Three taps, the call on Nobody and the press of NoSuchAction make 5; the press of Jump
    // worked and is not counted.
    EXPECT_EQ(r["scriptFailedSteps"], 5);
    // 3 seconds at 60 frames a second.
    EXPECT_EQ(r["frames"], 180) << "the run still plays to its end";

    // A step the file gets wrong is named as a person counts: the second step is step 2.
    const std::string wrong = WriteFile("wrong.json", R"({"steps": [{"at": 1, "press": "Jump"}, {"press": "Jump"}]})");
    // A script that is itself malformed gives code 2, unlike the 3 above for steps that ran and
    // found nothing.
    EXPECT_EQ(ExitCode("--frames 3 --script " + wrong), 2);
    EXPECT_NE(Output().find("wrong.json: step 2: needs \"at\""), std::string::npos) << Output();
}

// Whether a binary names a .debug_info section, read a megabyte at a time.
bool HasDebugInfo(const fs::path& file) {
    const std::string name = ".debug_info";
    std::ifstream in(file, std::ios::binary);
    std::string buffer(1 << 20, '\0'), tail;
    // A file that cannot be opened skips the loop and gives false, the same answer as a file
    // without the section, so callers must know that the file exists.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read is usually short, and gcount keeps bytes left over from the previous block
        // out of the search.
        const std::string chunk = tail + buffer.substr(0, static_cast<size_t>(in.gcount()));
        if (chunk.find(name) != std::string::npos) return true;
        // Carries the last 11 bytes, the length of the name, into the next chunk, so a name split
        // 5 and 6 across two reads is still found. The min keeps the subtraction from wrapping
        // when a chunk is shorter than that.
        tail = chunk.substr(chunk.size() - std::min(chunk.size(), name.size()));
    }
    return false;
}

TEST_F(CommandLineRunTest, AnInstalledGameFindsItsDataBesideItself) {
    const fs::path prefix = dir / "prefix";
    const std::string install = "cmake --install " + std::string(SKYLINE_BUILD_DIR " --prefix ") + prefix.string() +
                                " > " + (dir / "install.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadText(dir / "install.txt");
    const fs::path exe = prefix / "bin" / "skyline";
    // Stops here if the install left no binary; the check for missing debug information would
    // otherwise pass on a file that is not there.
    ASSERT_TRUE(fs::exists(exe));
    ASSERT_TRUE(fs::exists(prefix / "share" / "skyline" / "assets" / "scenes" / "GamePlay.json"));
    // A scene only the installed copy has shows which data the binary took.
    std::ofstream(prefix / "share" / "skyline" / "assets" / "scenes" / "OnlyInstalled.json") << R"({"objects": []})";
    EXPECT_EQ(ExitCode("--scene OnlyInstalled --frames 2", exe.string()), 0) << Output();
    EXPECT_EQ(ExitCode("--frames 60 --report " + Report(), exe.string()), 0) << Output();
    EXPECT_EQ(ReadJson("r.json")["game"]["loadedLevel"], "Level0");
    // From the build tree the source tree's data is used.
    EXPECT_EQ(ExitCode("--scene OnlyInstalled --frames 2"), 2);
    EXPECT_EQ(Output().find("installed game"), std::string::npos) << "a build tree's binary is not an installed one";
    // Installed stripped: the build's binary carries its debug information, the player's copy not
    // (the section names are in the file's own table of sections).
    EXPECT_TRUE(HasDebugInfo(SKYLINE_EXE));
    EXPECT_FALSE(HasDebugInfo(exe));
    EXPECT_LT(fs::file_size(exe), fs::file_size(SKYLINE_EXE));
    // An installed game whose data was removed says in one line that it takes the source tree's.
    fs::remove_all(prefix / "share" / "skyline" / "assets");
    EXPECT_EQ(ExitCode("--frames 2", exe.string()), 0) << Output();
    const std::string out = Output();
    const std::string line = "no game data beside the installed game in " +
                             (prefix / "share" / "skyline" / "assets").string() + ": using the source tree's, " +
                             SKYLINE_ASSETS_DIR;
    EXPECT_NE(out.find(line), std::string::npos) << out;
}

}  // namespace

namespace {

using ReadmeExampleRunTest = SkylineRunTest;

TEST_F(ReadmeExampleRunTest, TheMissionCallExampleRunsFromAFreshStore) {
    const std::string script = (fs::path(SKYLINE_ASSETS_DIR).parent_path() / "tools" / "scripts" / "mission-call.json").string();
    // Run gives the raw wait status, which is 0 just when the process exited normally with code 0.
    ASSERT_EQ(Run("--seconds 200 --script " + script + " --report " + (dir / "r.json").string()), 0);
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["scriptFailedSteps"], 0);
    // Collects three kinds of event in the order they happened and ignores loads of levels other
    // than Level1. Comparing the whole list checks order and number together: a second accepted
    // call would fail it.
    std::vector<std::string> seen;
    for (const auto& e : r["events"])
        if (e["what"] == "call accepted" || e["what"] == "mission cancel" ||
            (e["what"] == "level loaded" && e["detail"] == "Level1"))
            seen.push_back(e["what"]);
    EXPECT_EQ(seen, (std::vector<std::string>{"call accepted", "level loaded", "mission cancel"}));
    EXPECT_EQ(r["game"]["loadedLevel"], "GenericLevel");
}

}  // namespace
