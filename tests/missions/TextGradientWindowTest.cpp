// A text gradient drawn by the window front end: the pause menu's title, white at the top and
// pink at the bottom, read back from a window screenshot on a private X display.
#include "SkylineRun.hpp"
#include "XvfbDisplay.hpp"

#include "engine/render/Texture2D.hpp"

#include <fstream>
#include <iterator>

namespace {

using TextGradientWindowTest = SkylineRunTest;

TEST_F(TextGradientWindowTest, ThePauseTitleShadesFromWhiteToPink) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use()) << "Xvfb (Debian package xvfb) did not start";
    const std::string script = WriteFile("pause.json", R"({"prefs": {"CurrentLevel": 0, "LevelUnlocked": 1},
                                                           "steps": [{"at": 3, "key": "Escape"}]})");
    const std::string png = (dir / "shot.png").string();
    const std::string cmd = std::string(SKYLINE_EXE " --data-dir ") + (dir / "data").string() +
                            " --scene GamePlay --window 1280x720 --seconds 8 --script " + script + " --screenshot " + png + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Output();
    std::ifstream in(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D shot;
    ASSERT_TRUE(shot.LoadImage(bytes)) << shot.error();
    // The title's box, in the picture's rows counted from the bottom.
    int white = 0, pink = 0, whiteRow = 0, pinkRow = 0;
    for (int y = shot.height() - 215; y < shot.height() - 165; ++y)
        for (int x = 540; x < 740; ++x) {
            const engine::Color c = shot.GetPixel(x, y);
            if (c.r > 0.93f && c.g > 0.93f && c.b > 0.93f) {
                ++white;
                whiteRow += y;
            } else if (c.r > 0.8f && c.g > 0.33f && c.g < 0.52f && c.b > 0.48f && c.b < 0.68f) {
                ++pink;
                pinkRow += y;
            }
        }
    ASSERT_GT(white, 20) << "no white in the title";
    ASSERT_GT(pink, 20) << "no pink in the title";
    // White sits above pink (rows grow upward).
    EXPECT_GT(static_cast<double>(whiteRow) / white, static_cast<double>(pinkRow) / pink);
}

}  // namespace
