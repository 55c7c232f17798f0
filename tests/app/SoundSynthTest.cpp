// The placeholder sound tool: the shipped clips are exactly what it makes from the sound list.
#include "SkylineRun.hpp"

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using SoundSynthTest = SkylineRunTest;

TEST_F(SoundSynthTest, ShippedClipsAreWhatTheToolMakesFromTheList) {
    const fs::path shipped = SKYLINE_ASSETS_DIR;
    // The list as a designer leaves it: names and lengths, files not yet given.
    auto list = nlohmann::ordered_json::parse(Slurp(shipped / "data" / "audio" / "SoundList.json"));
    for (auto& s : list["sounds"]) s.erase("file");
    fs::create_directories(dir / "assets" / "data" / "audio");
    std::ofstream(dir / "assets" / "data" / "audio" / "SoundList.json") << list.dump(2);

    std::string cmd = std::string(SKYLINE_SOUNDSYNTH " ") + (dir / "assets").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(dir / "out.txt");
    // The tool has to put each erased file entry back in its place, because key order and spacing
    // count here too.
    EXPECT_EQ(Slurp(dir / "assets" / "data" / "audio" / "SoundList.json"), Slurp(shipped / "data" / "audio" / "SoundList.json"))
        << "run tools/soundsynth on assets/ after changing the sound list";
    for (const auto& s : list["sounds"]) {
        std::string file = "sounds/" + s["name"].get<std::string>() + ".wav";
        SCOPED_TRACE(file);
        // Two missing files would both read as empty and compare equal, so existence is settled
        // first.
        ASSERT_TRUE(fs::exists(shipped / file));
        EXPECT_TRUE(Slurp(dir / "assets" / file) == Slurp(shipped / file)) << "same bytes every run";
    }
}

TEST_F(SoundSynthTest, BadListsAndNamesAreRefusedWithoutWritingOutsideTheFolder) {
    fs::create_directories(dir / "assets" / "data" / "audio");
    auto run = [&] {
        std::string cmd = std::string(SKYLINE_SOUNDSYNTH " ") + (dir / "assets").string() + " > " + (dir / "out.txt").string() + " 2>&1";
        int status = std::system(cmd.c_str());
        // A tool that did not exit normally gives -1, which cannot pass for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::ofstream(dir / "assets" / "data" / "audio" / "SoundList.json") << "{not json";
    EXPECT_NE(run(), 0);
    // From assets/sounds the first name climbs two folders, to escape.wav directly in dir, where
    // the check below looks. The second is good and must still be made.
    std::ofstream(dir / "assets" / "data" / "audio" / "SoundList.json", std::ios::trunc)
        << R"({"type": "SoundList", "sounds": [{"name": "../../escape", "length": 1}, {"name": "Ok", "length": 0.2}]})";
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fs::exists(dir / "assets" / "sounds" / "Ok.wav"));
    EXPECT_FALSE(fs::exists(dir / "escape.wav"));
    EXPECT_NE(Slurp(dir / "out.txt").find("unusable name"), std::string::npos);
}

}  // namespace
