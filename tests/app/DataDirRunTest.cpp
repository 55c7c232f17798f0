// The executable's hold on its data directory and on damaged saves.
#include "SkylineRun.hpp"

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
};

TEST_F(DataDirRunTest, SecondInstanceOnTheDataDirectoryRefusesToStart) {
    SaveInts({{"CurrentLevel", 3}});
    const auto before = fs::last_write_time(Prefs());
    {
        // This test is the first instance.
        engine::PrefStore first;
        ASSERT_TRUE(first.LockDirectory((dir / "data").string()));
        int status = Run("--frames 30 --script " + Script() + " --report " + (dir / "r.json").string());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 4);
        EXPECT_NE(Output().find("another instance of the game is using the data directory"), std::string::npos)
            << Output();
        EXPECT_FALSE(fs::exists(dir / "r.json"));
        EXPECT_EQ(fs::last_write_time(Prefs()), before);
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
