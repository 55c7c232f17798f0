#pragma once
// The screen in pixels: the UI lays out on it, cameras project to it, front ends set it.
// Headless runs keep 1920x1080 at 96 dpi. Screen points have their origin at the bottom left, y up.
namespace engine::Screen {

int width();
int height();
float dpi();
bool fullScreen();
// Sizes below 1 pixel or not finite dpi are refused with an error; the old values stand.
bool SetResolution(int width, int height, bool fullScreen = true);
bool SetDpi(float dpi);

inline constexpr int kDefaultWidth = 1920;
inline constexpr int kDefaultHeight = 1080;
inline constexpr float kDefaultDpi = 96.f;

}  // namespace engine::Screen
