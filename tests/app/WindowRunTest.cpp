// The real executable with its window under a private Xvfb, without a display, and ended by a signal.
#include "SkylineRun.hpp"
#include "XvfbDisplay.hpp"

#include "engine/render/Texture2D.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the game through the shell and waits for its end, so a test looks at the exit code, the
// printed output, the report and the pictures afterwards. The signal test needs a live process and
// uses Start and Wait instead.
class WindowRunTest : public SkylineRunTest {
protected:
    // The leading space lets this be appended straight to other arguments. It names a scene, which
    // keeps RunWindowed from adding its own.
    std::string FixtureArgs() const {
        return " --assets " + std::string(SKYLINE_FIXTURES_DIR "/window --scene WindowFixture");
    }
    // `skyline --data-dir <scratch> <args>` with the environment as given (DISPLAY or none).
    int RunWindowed(const std::string& args, bool display) {
        // `env -u` removes the two variables for the game alone; the test process keeps its own
        // environment, which the game inherits unchanged when a display is wanted.
        std::string env = display ? "" : "env -u DISPLAY -u WAYLAND_DISPLAY ";
        const std::string scene = args.find("--scene") == std::string::npos ? " --scene GamePlay" : "";
        std::string cmd = env + SKYLINE_EXE + std::string(" --data-dir ") + (dir / "data").string() + scene + " " + args + " > " +
                          (dir / "out.txt").string() + " 2>&1";
        int status = std::system(cmd.c_str());
        // The exit code can be read only after a normal exit. For another ending -1 is returned,
        // which matches none of the codes the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The predicate is a plain function pointer, so the lambdas handed in must capture nothing.
    static int CountPixels(const engine::Texture2D& t, bool (*pred)(const engine::Color&)) {
        int n = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                if (pred(t.GetPixel(x, y))) ++n;
        return n;
    }
};

TEST_F(WindowRunTest, ScreenshotRunDrawsTheFixtureSceneAndItsHud) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use()) << "Xvfb (Debian package xvfb) did not start";
    std::string png = (dir / "shot.png").string();
    ASSERT_EQ(RunWindowed("--frames 5 --window 640x480 --screenshot " + png + " --report " + (dir / "r.json").string() +
                              FixtureArgs(),
                          true),
              0)
        << Output();
    EXPECT_NE(Output().find("window 640x480"), std::string::npos) << Output();
    std::ifstream in(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D shot;
    ASSERT_TRUE(shot.LoadImage(bytes)) << shot.error();
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 480);
    // The colour bounds leave room for shading: red has to be clear and the other two channels
    // nearly dark. 2000 of the 640 x 480 = 307200 pixels is about 0.65 percent of the picture, so
    // the exact place of the box does not matter.
    EXPECT_GT(CountPixels(shot, [](const engine::Color& c) { return c.r > 0.4f && c.g < 0.15f && c.b < 0.15f; }), 2000)
        << "the red box";
    EXPECT_GT(CountPixels(shot, [](const engine::Color& c) { return c.b > 0.4f && c.r < 0.15f && c.g < 0.15f; }), 1000)
        << "the blue capsule";
    // Thin letters cover few pixels, hence the much lower count than for the solid shapes.
    EXPECT_GT(CountPixels(shot, [](const engine::Color& c) { return c.r > 0.8f && c.g > 0.8f && c.b < 0.3f; }), 20)
        << "the yellow 42 of the HUD text";
    EXPECT_EQ(ReadJson("r.json")["frames"], 5);
}

TEST_F(WindowRunTest, ScreenshotEveryWritesNumberedPicturesOfTheRun) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use()) << "Xvfb (Debian package xvfb) did not start";
    const fs::path shots = dir / "film" / "tour";  // made when missing
    ASSERT_EQ(RunWindowed("--frames 30 --window 320x240 --screenshot-every 0.1 " + shots.string() + " --report " +
                              (dir / "r.json").string() + FixtureArgs(),
                          true),
              0)
        << Output();
    // One after the first frame, then one every six frames of 1/60 s, each named in the report.
    std::vector<long long> frames;
    const engine::Json r = ReadJson("r.json");
    for (const auto& e : r["events"])
        if (e["what"] == "screenshot saved") {
            // The index has to equal the number of pictures seen so far, so a gap, a repeat or a
            // wrong order in the report fails here. The frame is added to the list only after this
            // check.
            EXPECT_EQ(e["detail"]["index"].get<long long>(), static_cast<long long>(frames.size()));
            frames.push_back(e["frame"].get<long long>());
            const fs::path png = shots / e["detail"]["file"].get<std::string>();
            std::ifstream in(png, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            engine::Texture2D shot;
            ASSERT_TRUE(shot.LoadImage(bytes)) << png << ": " << shot.error();
            EXPECT_EQ(shot.width(), 320);
            EXPECT_EQ(shot.height(), 240);
            // A picture of 320x240 has a quarter of the pixels of the 640x480 one, so the bound is
            // lower too.
            EXPECT_GT(CountPixels(shot, [](const engine::Color& c) { return c.r > 0.4f && c.g < 0.15f && c.b < 0.15f; }),
                      100)
                << png << ": the red box";
        }
    // At 1/60 s a frame, 0.1 s is six frames. The 30 frames give six pictures, and as numbering
    // starts at 0 the last is 00005.png.
    EXPECT_EQ(frames, (std::vector<long long>{1, 6, 12, 18, 24, 30}));
    EXPECT_TRUE(fs::exists(shots / "00005.png"));
    EXPECT_FALSE(fs::exists(shots / "00006.png"));
}

// The expected codes tell the failures apart: 1 for options that are refused, 2 for a folder that
// cannot be made, 5 for pictures asked for and not made. Every row runs without a display, so the
// rows with 1 and 2 also show that those errors win over the missing display.
TEST_F(WindowRunTest, ScreenshotEveryRefusesWhatItCannotDo) {
    struct Case {
        const char* seconds;
        const char* folder;  // under the scratch directory
        bool headless;
        int code;
    } cases[] = {
        {"1", "shots", true, 1},  // contradictory
        {"0", "shots", false, 1},
        {"-1", "shots", false, 1},
        {"nan", "shots", false, 1},
        {"soon", "shots", false, 1},
        {"1", "blocker/shots", false, 2},  // a file where the folder would go
        {"1", "shots", false, 5},          // no display: asked for and not made
    };
    // A regular file of this name makes it impossible to create blocker/shots beneath it.
    WriteFile("blocker", "a file");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seconds) + " " + c.folder);
        EXPECT_EQ(RunWindowed(std::string(c.headless ? "--headless " : "") + "--frames 3 --screenshot-every " + c.seconds +
                                  " " + (dir / c.folder).string() + FixtureArgs(),
                              false),
                  c.code)
            << Output();
        EXPECT_FALSE(fs::exists(dir / c.folder / "00000.png"));
    }
    // The word after the 1 is --assets from FixtureArgs, so the option has its seconds but no
    // folder.
    EXPECT_EQ(RunWindowed("--frames 3 --screenshot-every 1" + FixtureArgs(), false), 1) << "no folder";
}

// Only the frames asked for are drawn, at the fixed step, and the report says how fast.
TEST_F(WindowRunTest, DrawFramesDrawsOnlyItsRangesAndRefusesWhatIsNotARange) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use()) << "Xvfb (Debian package xvfb) did not start";
    // Both ends of a range count: 3-5 is three frames and 10-11 is two, which makes the five drawn
    // frames expected below.
    ASSERT_EQ(RunWindowed("--frames 30 --window 320x240 --draw-frames 3-5 --draw-frames 10-11 --report " +
                              (dir / "r.json").string() + FixtureArgs(),
                          true),
              0)
        << Output();
    const engine::Json r = ReadJson("r.json");
    EXPECT_EQ(r["frames"], 30);
    // All 30 frames step the game, drawn or not, so game time reaches 0.5 s.
    EXPECT_NEAR(r["gameTime"].get<double>(), 30 / 60.0, 1e-6) << "stepped at the fixed rate";
    // Without this flag the loop would pass silently on a report that lacks the event.
    bool noted = false;
    for (const auto& e : r["events"])
        if (e["what"] == "frames drawn") {
            noted = true;
            EXPECT_EQ(e["detail"]["frames"], 5);
            EXPECT_GT(e["detail"]["fps"].get<double>(), 0);
        }
    EXPECT_TRUE(noted);
    // In turn: a reversed range, a start that is no number, no dash, no end, no start. The value
    // is joined with = so that -2 cannot be read as an option of its own.
    for (const char* bad : {"5-3", "x-4", "4", "3-", "-2"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RunWindowed(std::string("--frames 3 --draw-frames=") + bad + FixtureArgs(), true), 1) << Output();
    }
    EXPECT_EQ(RunWindowed("--headless --frames 3 --draw-frames 1-2" + FixtureArgs(), false), 1) << Output();
}

TEST_F(WindowRunTest, WithoutADisplayOrOpenGl33TheRunSaysSoAndGoesOnHeadless) {
    // A missing display alone is no failure: the run exits with 0 and still does all three frames.
    ASSERT_EQ(RunWindowed("--frames 3 --report " + (dir / "r.json").string() + FixtureArgs(), false), 0) << Output();
    EXPECT_NE(Output().find("no display"), std::string::npos) << Output();
    EXPECT_EQ(ReadJson("r.json")["frames"], 3);
    // A screenshot asked for and not made is a failure, not a quiet success.
    EXPECT_EQ(RunWindowed("--frames 3 --screenshot " + (dir / "s.png").string() + FixtureArgs(), false), 5);
    EXPECT_FALSE(fs::exists(dir / "s.png"));
    EXPECT_NE(RunWindowed("--headless --frames 1 --screenshot s.png", false), 0) << "contradictory options";

    // A display whose GL offers less than 3.3: the same one line, then headless.
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use());
    // Mesa reads this variable in the game's process, which inherits it. It is unset right after
    // the run and before the code is asserted, because a failed ASSERT leaves the test at once and
    // would leave the override in place for later tests.
    setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
    int code = RunWindowed("--frames 3 --report " + (dir / "r.json").string() + FixtureArgs(), true);
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    ASSERT_EQ(code, 0) << Output();
    EXPECT_NE(Output().find("no OpenGL 3.3 context"), std::string::npos) << Output();
    EXPECT_EQ(ReadJson("r.json")["frames"], 3);
    // A width of zero and a word that is no size must both end the run with an error code.
    EXPECT_NE(RunWindowed("--headless --frames 1 --window 0x100", false), 0);
    EXPECT_NE(RunWindowed("--headless --frames 1 --window big", false), 0);
}

TEST_F(WindowRunTest, SignalsEndTheRunLikeTheGamesOwnExit) {
    struct Case {
        const char* name;
        bool window;
        int signal;
        const char* signalName;
    } cases[] = {{"headless, SIGTERM", false, SIGTERM, "SIGTERM"}, {"window, SIGINT", true, SIGINT, "SIGINT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the windowed row makes a virtual display, and the pointer's scope ends it with that
        // row.
        std::unique_ptr<XvfbDisplay> xvfb;
        if (c.window) {
            xvfb = std::make_unique<XvfbDisplay>();
            ASSERT_TRUE(xvfb->Use());
        }
        // The report of the row before is removed, so finding one later proves that this run wrote
        // it.
        fs::remove(dir / "r.json");
        // The key hold lasts 600 s, so the script cannot have run out by the time the signal
        // comes.
        std::vector<std::string> args = {"--report", (dir / "r.json").string(), "--script",
                                         WriteFile("walk.json", R"({"steps": [{"at": 0.1, "keyHold": "W", "for": 600}]})")};
        if (!c.window) args.push_back("--headless");
        pid_t pid = Start(args);
        // The check must come before kill, which treats 0 and negative ids as process groups, or
        // as every process it may signal, rather than as one process.
        ASSERT_GT(pid, 0);
        kill(pid, c.signal);
        // Code 0 means the game handled the signal and left normally instead of being killed by
        // it.
        EXPECT_EQ(Wait(pid), 0) << Output();
        ASSERT_TRUE(fs::exists(dir / "r.json")) << Output();
        auto r = ReadJson("r.json");
        ASSERT_FALSE(r["events"].empty());
        const auto& last = r["events"].back();
        EXPECT_EQ(last["what"], "run ended");
        EXPECT_EQ(last["detail"]["by"], "signal");
        EXPECT_EQ(last["detail"]["signal"], c.signalName);
        EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite"));
        if (c.window) {
            // No --window option is passed here, so this is the size the game picks by itself.
            EXPECT_NE(Output().find("window 1280x720"), std::string::npos) << Output();
        }
    }
}

}  // namespace
