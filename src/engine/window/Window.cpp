/*
 * Opens an SDL window with an OpenGL context and runs the frame cycle around it. Open builds the
 * parts in dependency order and gives up at the first required one that fails; the destructor then
 * undoes whatever was built. PollEvents turns SDL events into engine input, screen size and pause
 * state. Present shows the picture left by the previous call before Render draws the scene and the
 * UI into the back buffer, so a picture reaches the screen one call late. Render, ReadPixels and
 * ShowDrawn share that back buffer, and drawnUnshown_ tells whether Present left a picture there
 * to be swapped.
 */
#include "engine/window/Window.hpp"

#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioDevice.hpp"
#include "engine/audio/AudioListener.hpp"
#include "engine/render/FrameRate.hpp"
#include "engine/window/SceneDrawer.hpp"
#include "engine/window/SdlInput.hpp"
#include "engine/window/TextureCache.hpp"
#include "engine/window/UiDrawer.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string_view>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace engine::window {

namespace {
// Mesa's driver keeps a few bytes for the life of the process and is unloaded before the leak
// check runs, which can then not name it. Kept mapped, its leak is suppressed by its module
// (scripts/lsan.supp). Only in sanitized builds.
void KeepGlDriverForTheLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> drivers;
    // The callback returns 0 to keep the walk going; any other value would stop it at that module.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            return 0;
        },
        &drivers);
    // Outside the walk: dlopen takes the loader's lock.
    for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& s) {
    // A non-empty string is the reason not to try, found before SDL is touched; an empty one means
    // carry on.
    if (std::string why = NoDisplay(); !why.empty()) {
        Log::Info(why + ": running headless in real time");
        return nullptr;
    }
    // SDL would fall back to an invisible off-screen surface; that is no window unless asked for by name.
    const char* driverWanted = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not asked for.
    const bool wanted = driverWanted && *driverWanted;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Info(std::string("no display (") + SDL_GetError() + "): running headless in real time");
        return nullptr;
    }
    // SDL returns null when no driver is running, and a std::string must not be built from null.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!wanted && (driver == "offscreen" || driver == "dummy")) {
        // No Window exists yet whose destructor would stop the video subsystem, so this early
        // return does it itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Log::Info("no display (only SDL's " + driver + " video): running headless in real time");
        return nullptr;
    }
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(SKYLINE_HEAP_MIMALLOC)
    // Where glibc's malloc is the heap (a build without mimalloc): software GL takes a fresh buffer
    // of vertices for every draw and frees it after. Left to its sliding thresholds, glibc hands
    // such blocks back to the system and maps them anew: every page faults again each frame (up
    // to 300,000 faults in 600 frames of the city). Kept instead.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Up to 1 GiB of free memory at the top of the heap stays with the process, and blocks below
    // 32 MiB come from the heap rather than from their own mapping.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    // From here on an early return hands a half-built window to ~Window, so no failure path below
    // cleans up by hand. The constructor is private, which rules out make_unique.
    std::unique_ptr<Window> w(new Window());
    w->fullscreen_ = s.fullscreen;
    // These attributes are read when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w->window_ = SDL_CreateWindow("Skyline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, s.width),
                                  std::max(1, s.height), flags);
    if (!w->window_) {
        Log::Info(std::string("no window (") + SDL_GetError() + "): running headless in real time");
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    KeepGlDriverForTheLeakCheck();
    // epoxy reports the version as ten times major plus minor, so 3.3 reads as 33. It needs a
    // current context, which SDL_GL_CreateContext has just provided; the null test comes first so
    // that it isn't asked without one.
    if (!w->context_ || epoxy_gl_version() < 33) {
        Log::Info(std::string("no OpenGL 3.3 context (") + (w->context_ ? "the driver offers less" : SDL_GetError()) +
                  "): running headless in real time");
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);

    // The cache comes first because both drawers are built on it, and the UI drawer keeps a
    // reference to it.
    w->textures_ = std::make_unique<TextureCache>();
    w->scene_ = std::make_unique<SceneDrawer>(*w->textures_);
    std::string error;
    if (!w->scene_->Init(error)) {
        Log::Info("the scene shader failed (" + error + "): running headless in real time");
        return nullptr;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Tells the destructor that there is an ImGui context to destroy, should a later step not be
    // reached.
    w->imgui_ = true;
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The game owns the pointer and the cursor; ImGui only draws.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouse | ImGuiConfigFlags_NoMouseCursorChange;
    w->ui_ = std::make_unique<UiDrawer>(*w->textures_);
    w->ui_->LoadFonts();
    ImGui_ImplSDL2_InitForOpenGL(w->window_, w->context_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    w->input_ = std::make_unique<SdlInput>();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Info(std::string("no game controllers (") + SDL_GetError() + ")");

    // A failed query or a rate of 0, SDL's word for unknown, leaves the engine's refresh rate as
    // it was.
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w->window_), &mode) == 0 && mode.refresh_rate > 0)
        Application::screenRefreshRate = mode.refresh_rate;
    w->UpdateScreen();
    if (s.audio) w->audio_ = AudioDevice::Open();
    Log::Info("window " + std::to_string(w->width()) + "x" + std::to_string(w->height()) + ", OpenGL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    w->lastPresent_ = std::chrono::steady_clock::now();
    return w;
}

// Also runs on a window that Open gave up on, so each part is tested before use. The GL context is
// made current first and deleted after the drawers and textures, because GL objects can only be
// freed while it exists.
Window::~Window() {
    if (audio_) AudioDevice::Close();
    if (context_) SDL_GL_MakeCurrent(window_, context_);
    if (imgui_) {
        // ui_ stands for the two ImGui backends as well: Open starts them right after making it,
        // with no return in between. They must shut down before the ImGui context goes.
        if (ui_) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext();
    }
    input_.reset();
    ui_.reset();
    scene_.reset();
    textures_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// A drawable without area keeps the last resolution, so the engine is never given a zero width or
// height from here.
void Window::UpdateScreen() {
    int w = width(), h = height();
    if (w > 0 && h > 0) Screen::SetResolution(w, h, fullscreen_);
}

// Drains the whole queue even after a quit or close event, so input that arrived with it is still
// handled; the result turns false once either was seen.
bool Window::PollEvents() {
    bool open = true;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    int dw = width(), dh = height();
    // Pixels per window unit, for mouse positions that SDL gives in window units: a 1280 wide
    // window with a 2560 pixel drawable gives 2. A width of 0 falls back to 1 instead of dividing
    // by it.
    float scale = ww > 0 ? static_cast<float>(dw) / ww : 1.f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            open = false;
        } else if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: open = false; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The local sizes are refreshed too, since later events in this same loop are
                    // handled with them.
                    UpdateScreen();
                    dw = width();
                    dh = height();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // The flag lets the pause through once per minimise, and the resume once even
                    // when both RESTORED and SHOWN arrive.
                    if (!minimised_) {
                        minimised_ = true;
                        Runtime::Get().SetApplicationPaused(true);
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (minimised_) {
                        minimised_ = false;
                        Runtime::Get().SetApplicationPaused(false);
                    }
                    break;
                // Keys let go while another window has the focus send no release here, so a key
                // held now would otherwise seem held on.
                case SDL_WINDOWEVENT_FOCUS_LOST: input_->ReleaseAll(); break;
                default: break;
            }
        } else {
            input_->Handle(e, scale, dw, dh);
        }
    }
    input_->EndPoll();
    return open;
}

void Window::Render() {
    auto start = std::chrono::steady_clock::now();
    SDL_GL_MakeCurrent(window_, context_);
    int w = width(), h = height();
    // The scene goes first, as the UI is drawn over it.
    scene_->Draw(w, h);
    // Both backends must start their frame before ImGui::NewFrame, which uses the display size and
    // time they set.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ui_->Draw(ImGui::GetBackgroundDrawList(), w, h);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Software GL rasterises on its own threads once the frame is handed over: the next frame's
    // logic runs meanwhile, and the swap (ShowDrawn) waits for it.
    glFlush();
    renderSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Window::Present(bool paced) {
    if (audio_) {
        if (AudioListener* ears = AudioListener::Current()) {
            Transform* t = ears->transform();
            AudioDevice::SetListener(t->position(), t->forward(), t->up());
        }
    }
    // The swap must come before Render, which would otherwise draw over the picture still waiting.
    // The first call has nothing to show and only draws.
    ShowDrawn(paced);
    Render();
    // Set here and not in Render, so a Render on its own, as for a screenshot, does not queue a
    // swap.
    drawnUnshown_ = true;
}

void Window::ShowDrawn(bool paced) {
    if (!drawnUnshown_) return;
    drawnUnshown_ = false;
    SDL_GL_MakeCurrent(window_, context_);
    // A frame-rate cap waits on the clock with vsync off; otherwise vsync paces an unbounded run.
    int cap = Application::targetFrameRate;
    // Paced with no cap gives 1 (vsync); a cap of 60, or an unpaced call, gives 0.
    int interval = paced && cap <= 0 ? 1 : 0;
    // swapInterval_ starts at -2, which matches neither value, so the first call sets the
    // interval.
    if (interval != swapInterval_) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    SDL_GL_SwapWindow(window_);
    auto now = std::chrono::steady_clock::now();
    if (paced && cap > 0) {
        // With a cap of 50 the next frame is due 20 ms after the last due time, not after the last
        // wake-up, so small oversleeps do not add up. After a 500 ms stall the schedule restarts
        // 100 ms before now, which limits how long frames run unthrottled to catch up.
        auto next = lastPresent_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(1.0 / cap));
        if (next > now) std::this_thread::sleep_until(next);
        lastPresent_ = std::max(next, now - std::chrono::milliseconds(100));
    } else {
        lastPresent_ = now;
    }
}

bool Window::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    SDL_GL_MakeCurrent(window_, context_);
    w = width();
    h = height();
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The picture is read from the back buffer, so it has to happen before a swap, which leaves
    // that buffer's contents undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    size_t row = static_cast<size_t>(w) * 4;
    // GL delivers the bottom row first: at a height of 720, output row 0 is copied from raw row
    // 719.
    for (int y = 0; y < h; ++y) std::copy_n(raw.data() + (h - 1 - y) * row, row, rgba.data() + y * row);
    // Blending leaves odd alpha values in the buffer; forced to 255, the picture is opaque when
    // saved.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

// Draws the present state afresh rather than saving what is on the screen, and does not swap.
bool Window::SaveScreenshot(const std::string& path) {
    Render();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        Log::Error("cannot read the picture for the screenshot " + path);
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A failure here lands in ec and goes no further: the write below then fails and logs it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("cannot write the screenshot " + path);
        return false;
    }
    Log::Info("screenshot " + path);
    return true;
}

}  // namespace engine::window

// C linkage keeps the name unmangled, so it can be looked up as written. Audio stays at the
// settings' default, on; release() gives up ownership to the caller and passes on null when Open
// failed.
extern "C" engine::FrontEnd* skyline_open_window(int width, int height, bool fullscreen) {
    engine::window::WindowSettings s;
    s.width = width;
    s.height = height;
    s.fullscreen = fullscreen;
    return engine::window::Window::Open(s).release();
}
