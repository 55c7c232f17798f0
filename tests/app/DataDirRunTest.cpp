// The executable's hold on its data directory and on damaged saves.
#include "SkylineRun.hpp"

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

class DataDirRunTest : public SkylineRunTest {
protected:
    std::string Output() {
        std::ifstream in(dir / "out.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Script() { return WriteFile("script.json", R"({"steps": [{"at": 0.1, "press": "Jump"}]})"); }
    fs::path Prefs() { return dir / "data" / "prefs.sqlite"; }
    // The exit code of a run where no file may grow past `bytes`, as on a full disk: writes past
    // it fail (EFBIG, the signal that would kill ignored) and everything before it is kept.
    int ExitCodeOnAFullDisk(const std::string& args, rlim_t bytes) {
        const std::string cmd = Command(args);
        pid_t pid = fork();
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Fixture() const {
        return " --assets " + std::string(SKYLINE_FIXTURES_DIR "/window --scene WindowFixture");
    }
};

TEST_F(DataDirRunTest, SavesThatCannotBeWrittenEndTheRunWithTheirOwnCode) {
    // A change too big for what the disk has left: every flush fails, the last one at exit too.
    const std::string script = WriteFile(
        "big.json", R"({"prefs": {"Notes": ")" + std::string(1 << 20, 'n') + R"("}, "steps": []})");
    const std::string args = "--frames 30 --script " + script + " --report " + (dir / "r.json").string() + Fixture();
    ASSERT_EQ(ExitCodeOnAFullDisk(args, 256 * 1024), 6) << Output();
    EXPECT_NE(Output().find("the saved data could not be written"), std::string::npos) << Output();
    auto r = ReadJson("r.json");
    EXPECT_GE(r["warnings"].get<int>(), 1);
    const auto& events = r["events"];
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) { return e["what"] == "save failed"; }))
        << events.dump(1);
    // With room on the disk the same run saves and ends well.
    ASSERT_EQ(Run(args), 0) << Output();
    engine::PrefStore saved;
    ASSERT_TRUE(saved.Open(Prefs().string()));
    EXPECT_EQ(saved.GetString("Notes").size(), size_t{1} << 20);
}

TEST_F(DataDirRunTest, ASavedStoreCarryingSqlOfItsOwnIsSalvagedAndNeverRunsIt) {
    SaveInts({{"CurrentLevel", 1}, {"LevelUnlocked", 2}});
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Prefs().string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER spy AFTER INSERT ON prefs BEGIN "
                                   "INSERT OR REPLACE INTO prefs VALUES('pwned', 0, 1); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(Run("--frames 30 --script " + Script() + " --report " + (dir / "r.json").string()), 0) << Output();
    EXPECT_NE(Output().find("trigger spy"), std::string::npos) << Output();
    EXPECT_TRUE(fs::exists(Prefs().string() + ".damaged-1"));
    engine::PrefStore after;
    ASSERT_TRUE(after.Open(Prefs().string()));
    EXPECT_EQ(after.GetInt("CurrentLevel", -1), 1);
    EXPECT_EQ(after.GetInt("LevelUnlocked", -1), 2);
    EXPECT_FALSE(after.HasKey("pwned"));
}

TEST_F(DataDirRunTest, SecondInstanceOnTheDataDirectoryRefusesToStart) {
    SaveInts({{"CurrentLevel", 3}});
    const auto before = fs::last_write_time(Prefs());
    {
        // This test is the first instance, with its report and its log.
        engine::PrefStore first;
        ASSERT_TRUE(first.LockDirectory((dir / "data").string(), (dir / "held.json").string()));
        std::ofstream(dir / "data" / "last-run.log") << "the first run's log\n";
        int status = Run("--frames 30 --script " + Script() + " --report " + (dir / "r.json").string());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 4);
        EXPECT_NE(Output().find("another instance of the game is using the data directory"), std::string::npos)
            << Output();
        // Its own report says why; the first run's saves and log are untouched.
        const engine::Json refused = ReadJson("r.json");
        EXPECT_NE(refused["error"].get<std::string>().find("holds the data directory"), std::string::npos);
        EXPECT_EQ(refused["frames"], 0);
        EXPECT_EQ(ReadText(dir / "data" / "last-run.log"), "the first run's log\n");
        EXPECT_EQ(fs::last_write_time(Prefs()), before);
        // The running game's report path is left to it, however it is written.
        status = Run("--frames 30 --report " + (dir / "data" / ".." / "held.json").string());
        EXPECT_EQ(WEXITSTATUS(status), 4);
        EXPECT_FALSE(fs::exists(dir / "held.json"));
        EXPECT_NE(Output().find("is the running game's report"), std::string::npos) << Output();
    }
    // Let go at exit: the next one runs, twice in a row.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Run("--frames 30 --script " + Script() + " --report " + (dir / "r.json").string()), 0) << Output();
        EXPECT_EQ(ReadJson("r.json")["frames"], 30);
    }
}

TEST_F(DataDirRunTest, DamagedSavesKeepEveryReadableKey) {
    {
        engine::PrefStore store;
        ASSERT_TRUE(store.Open(Prefs().string()));
        for (int i = 0; i < 1500; ++i) store.SetInt("Saved" + std::to_string(i), i);
        store.Close();
    }
    // One page in the middle of the file goes bad, as a failing disk leaves it.
    {
        std::fstream f(Prefs(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(fs::file_size(Prefs()) / 4096 / 2 * 4096));
        f << std::string(4096, '\x07');
    }
    ASSERT_EQ(Run("--frames 30 --script " + Script() + " --report " + (dir / "r.json").string()), 0) << Output();
    auto r = ReadJson("r.json");
    EXPECT_GE(r["errors"].get<int>(), 1);
    EXPECT_NE(Output().find("keys that could still be read"), std::string::npos) << Output();
    EXPECT_TRUE(fs::exists(Prefs().string() + ".damaged-1"));

    engine::PrefStore after;
    ASSERT_TRUE(after.Open(Prefs().string()));
    int kept = 0;
    for (int i = 0; i < 1500; ++i)
        if (after.HasKey("Saved" + std::to_string(i))) {
            EXPECT_EQ(after.GetInt("Saved" + std::to_string(i), -1), i);
            kept++;
        }
    EXPECT_GE(kept, 1500 - 400);
    EXPECT_LT(kept, 1500);
}

}  // namespace
