// A full-screen ad from the local ad service drawn by the window under a private Xvfb: the
// picture and the line on black, and the X, clicked with the mouse after its time, closes it.
#include "AdsTestSupport.hpp"

#include "XvfbDisplay.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/window/Window.hpp"

#include <SDL.h>

namespace {

using AdsWindowTest = AdsTest;

// Shows an interstitial in a real window and closes it through the window's own input path: SDL
// events are pushed, polled by the window and handled in the next engine frame, rather than
// calling Close as the CloseAd helper does. Pixels read back from the window tell whether the ad
// is drawn. The virtual display must be in use before the window opens, and every frame polls
// events before it steps the engine.
TEST_F(AdsWindowTest, TheWindowDrawsTheAdAndItsCloseControlClosesIt) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Use()) << "Xvfb (Debian package xvfb) did not start";
    engine::window::WindowSettings settings;
    settings.width = 960;
    settings.height = 540;
    settings.audio = false;
    auto win = engine::window::Window::Open(settings);
    ASSERT_TRUE(win);
    StartAds();
    ASSERT_TRUE(Until([this] { return DirectInterstitialReady(); })) << Dump();
    ads->ShowInterstitialAd(true, false);
    ASSERT_TRUE(AdOnScreen());
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            win->PollEvents();
            Step(1);
        }
    };
    // Renders afresh, then counts the strongly red pixels in the RGBA bytes, four to a pixel. The
    // window has 960 * 540 = 518400 pixels, so the 5000 asked for below are about one percent.
    auto redCarPixels = [&] {
        win->Render();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(win->ReadPixels(rgba, w, h));
        int red = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (rgba[i] > 170 && rgba[i + 1] < 60 && rgba[i + 2] < 70) ++red;
        return red;
    };
    frames(2);
    EXPECT_GT(redCarPixels(), 5000) << "the picture's red car";
    engine::GameObject* close = AdOnScreen()->GetComponent<AdServiceScreen>()->closeButton.get();
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->activeSelf()) << "no X before the ad's time";
    // With the 2 frames before, 187 frames or about 3.1 s have passed, by which time the X must be
    // there.
    frames(185);
    ASSERT_TRUE(close->activeSelf());

    const engine::Vector2 at = close->GetComponent<engine::RectTransform>()->screenRect().center();
    // Press and release are polled in separate frames, so the UI sees the button held before it is
    // let go.
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(win->sdlWindow());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(at.x);
        // The engine's rectangle counts y from the bottom: in a window 540 high, a centre at y =
        // 500 is 40 for SDL.
        e.button.y = win->height() - static_cast<int>(at.y);  // SDL counts from the top
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        frames(2);
    }
    frames(3);
    EXPECT_EQ(AdOnScreen(), nullptr);
    EXPECT_EQ(Events("ad closed", "interstitial").size(), 1u);
    EXPECT_LT(redCarPixels(), 50) << "the ad is gone from the screen";
    win.reset();
}

}  // namespace
