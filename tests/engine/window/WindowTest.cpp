// The window front end under a private Xvfb (Mesa's software GL): the fixture scene is drawn,
// the HUD is on it, and SDL events reach the game and the UI.
#include "XvfbDisplay.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/window/SceneDrawer.hpp"
#include "engine/window/Window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

struct Pixel {
    int r, g, b;
};

class WindowTest : public ::testing::Test {
protected:
    static constexpr int kW = 640, kH = 480;
    std::unique_ptr<XvfbDisplay> xvfb;
    std::unique_ptr<window::Window> win;
    std::vector<uint8_t> rgba;

    void SetUp() override {
        xvfb = std::make_unique<XvfbDisplay>("1024x768x24");
        ASSERT_TRUE(xvfb->Use()) << "Xvfb (Debian package xvfb) did not start";
        Log::SetQuiet(true);
        Log::ResetCounts();
        Runtime::Get().Reset();
        Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/window"));
        window::WindowSettings s;
        s.width = kW;
        s.height = kH;
        s.audio = false;
        win = window::Window::Open(s);
        ASSERT_TRUE(win) << "no GL 3.3 window under Xvfb";
        ASSERT_EQ(Screen::width(), kW);
        ASSERT_EQ(Screen::height(), kH);
    }
    void TearDown() override {
        win.reset();
        Runtime::Get().Reset();
        Assets::SetRoot(SKYLINE_ASSETS_DIR);
        Log::SetQuiet(false);
        xvfb.reset();
    }
    void LoadFixture() {
        ASSERT_TRUE(SceneManager::LoadScene("WindowFixture"));
        Frames(2);
    }
    // Events in, a frame, as the run loop does it.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            win->PollEvents();
            Runtime::Get().Frame();
        }
    }
    void Draw() {
        win->Render();
        int w = 0, h = 0;
        ASSERT_TRUE(win->ReadPixels(rgba, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }
    // A pixel by screen point (origin lower left, as the engine counts).
    Pixel At(int x, int y) const {
        x = std::clamp(x, 0, kW - 1);
        y = std::clamp(y, 0, kH - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Pixel AtWorld(const Vector3& world) const {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    template <class Pred>
    int CountIn(const Rect& r, Pred pred) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }
    static Rect ScreenRectOf(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        EXPECT_TRUE(go) << name;
        return go ? go->GetComponent<RectTransform>()->screenRect() : Rect();
    }
    void PushMouseButton(const Vector2& screenPoint, bool down, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(win->sdlWindow());
        e.button.which = 0;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(screenPoint.x);
        e.button.y = kH - static_cast<int>(screenPoint.y);  // SDL counts from the top
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PushKey(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(win->sdlWindow());
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static MeshRenderer* RendererOf(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<MeshRenderer>() : nullptr;
    }
};

bool Reddish(const Pixel& p) { return p.r > 100 && p.g < 40 && p.b < 40; }
bool Bluish(const Pixel& p) { return p.b > 100 && p.r < 40 && p.g < 40; }
bool Greenish(const Pixel& p) { return p.g > 100 && p.r < 60 && p.b < 60; }
bool Sky(const Pixel& p) { return std::abs(p.r - 26) < 6 && std::abs(p.g - 26) < 6 && std::abs(p.b - 26) < 6; }

TEST_F(WindowTest, DrawsTheBoxTheCapsuleAndTheHudText) {
    LoadFixture();
    Draw();
    EXPECT_TRUE(Reddish(AtWorld({-2.5f, 1, -1}))) << "red box";
    EXPECT_TRUE(Bluish(AtWorld({2.5f, 1, -0.5f}))) << "blue capsule";
    EXPECT_TRUE(Sky(At(kW / 2, kH - 100))) << "the camera's background above the objects";
    EXPECT_TRUE(Sky(AtWorld({0, 1, 0}))) << "between the two";
    // The HUD text: white letters, with the rich-text colour tag's yellow for "42".
    Rect score = ScreenRectOf("Score");
    EXPECT_GT(CountIn(score, [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }), 40) << "white SCORE";
    EXPECT_GT(CountIn(score, [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b < 80; }), 20) << "yellow 42";
    EXPECT_EQ(CountIn(score, [](const Pixel& p) { return p.b > 200 && p.r < 80; }), 0);
    // The button's image sits where the event system hit-tests it.
    Rect button = ScreenRectOf("PlayButton");
    EXPECT_TRUE(Greenish(At(static_cast<int>(button.center().x), static_cast<int>(button.center().y))));
    EXPECT_TRUE(Sky(At(static_cast<int>(button.x) - 3, static_cast<int>(button.center().y))));
    EXPECT_EQ(win->scene().drawnCount(), 2);
}

TEST_F(WindowTest, ClicksAndKeysGoThroughTheSdlEventQueue) {
    LoadFixture();
    int clicks = 0;
    GameObject::Find("PlayButton")->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Vector2 centre = ScreenRectOf("PlayButton").center();

    PushMouseButton(centre, true);
    PushMouseButton(centre, false);
    Frames(1);
    EXPECT_EQ(clicks, 1);
    // A press on the UI is not the game's attack.
    EXPECT_FALSE(Input::GetButtonDown("Fire"));

    // A press on the world is.
    PushMouseButton({100, 200}, true);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Fire"));
    EXPECT_TRUE(Input::GetButton("Punch"));
    PushMouseButton({100, 200}, false);
    Frames(1);
    EXPECT_FALSE(Input::GetButton("Fire"));
    EXPECT_EQ(clicks, 1);

    // Keys: W moves forward, Space jumps (the default binding).
    PushKey(SDLK_w, true);
    PushKey(SDLK_SPACE, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.f);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    PushKey(SDLK_w, false);
    PushKey(SDLK_SPACE, false);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.f);
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

TEST_F(WindowTest, RenderersOutsideTheViewAreCulled) {
    LoadFixture();
    GameObject* behind = GameObject::Create("Behind");
    behind->transform()->SetPosition({0, 1, -30});
    behind->AddComponent<MeshRenderer>()->primitive = PrimitiveType::Cube;
    Frames(1);
    Draw();
    EXPECT_EQ(win->scene().drawnCount(), 2);
    EXPECT_EQ(win->scene().culledCount(), 1);
}

TEST_F(WindowTest, StillBoxesAreMergedIntoOneDrawWithTheSamePictureAndOneThatMovesIsDrawnWhereItIs) {
    LoadFixture();
    Draw();
    std::vector<uint8_t> alone = rgba;
    ASSERT_EQ(win->scene().statics().memberCount(), 0u) << "nothing merged before it stood still";
    // Two scans (every 30 frames) and the box and the capsule are merged.
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        win->Render();
    }
    Draw();
    EXPECT_EQ(win->scene().statics().memberCount(), 2u);
    EXPECT_EQ(win->scene().drawnCount(), 2);
    // One batch, drawn as two ranges: the flat box lit per vertex, the curved capsule per pixel.
    EXPECT_EQ(win->scene().drawCalls(), 2) << "one draw for each kind of lighting";
    int changed = 0;
    for (size_t i = 0; i < rgba.size(); ++i)
        if (std::abs(rgba[i] - alone[i]) > 2) ++changed;
    EXPECT_EQ(changed, 0) << "the merged draw shows the same picture";

    // The box moves: it leaves the batch and is drawn where it now is, not where it stood.
    GameObject::Find("RedBox")->transform()->SetPosition({0, 1, 0});
    Frames(1);
    Draw();
    EXPECT_EQ(win->scene().statics().memberCount(), 1u);
    EXPECT_TRUE(Reddish(AtWorld({0, 1, -1})));
    EXPECT_TRUE(Sky(AtWorld({-2.5f, 1, -1}))) << "nothing left where it stood";
    EXPECT_TRUE(Bluish(AtWorld({2.5f, 1, -0.5f})));
    // Switched off, the capsule is not drawn from the batch either.
    RendererOf("BlueCapsule")->SetEnabled(false);
    Frames(1);
    Draw();
    EXPECT_TRUE(Sky(AtWorld({2.5f, 1, -0.5f})));
    EXPECT_EQ(win->scene().statics().memberCount(), 0u);
}

// Of two surfaces at one depth the later made shows (the opaque pass runs the scene's order
// backwards with a less-than depth test): two boxes drawn as one run of instances, then merged,
// then one merged and one drawn alone; and of two triangles of one mesh at one place, the second.
TEST_F(WindowTest, OfTwoSurfacesAtOneDepthTheLaterMadeShowsInstancedMergedOrMixed) {
    LoadFixture();
    auto made = [](const char* name, const Vector3& at, const Color& c) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* r = go->AddComponent<MeshRenderer>();
        r->primitive = PrimitiveType::Cube;
        auto m = std::make_shared<Material>();
        m->color = c;
        r->SetSharedMaterial(m);
        return go;
    };
    made("Under", {0, 1, 0}, Color::red());
    GameObject* over = made("Over", {0, 1, 0}, Color::green());
    // A square of two triangles, the second (blue) lying on the first (red).
    GameObject* pair = made("Pair", {-2.5f, 1, -1.5f}, Color::white());
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
                      {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    mesh->colors = {Color::red(), Color::red(), Color::red(), Color::red(),
                    Color::blue(), Color::blue(), Color::blue(), Color::blue()};
    mesh->triangles = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
    mesh->normals.assign(8, Vector3(0, 0, -1));  // toward the camera
    mesh->RecalculateBounds();
    pair->AddComponent<MeshFilter>()->SetMesh(mesh);
    Frames(1);
    auto check = [&](const char* what, size_t merged) {
        SCOPED_TRACE(what);
        Draw();
        EXPECT_EQ(win->scene().statics().memberCount(), merged);
        EXPECT_TRUE(Greenish(AtWorld({0, 1, -0.5f}))) << "the later box";
        EXPECT_TRUE(Bluish(AtWorld({-2.5f, 1, -1.5f}))) << "the later triangles";
    };
    check("drawn alone", 0);
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        win->Render();
    }
    check("merged", 5);
    // Moved away and back, the later box is drawn alone again, at the same depth as the merged one.
    over->transform()->SetPosition({0, 1, 5});
    Frames(1);
    over->transform()->SetPosition({0, 1, 0});
    Frames(1);
    check("one merged, one alone", 4);
}

// A face turned from the light: only the ambient light's share of pure blue.
bool InnerBlue(const Pixel& p) { return p.b > 10 && p.r < 5 && p.g < 5; }

// A closed box is drawn front faces only, and shows what it showed with both: its face toward
// the eye (red), not its far face (blue, seen from within). Mirrored, it still shows red; with the
// eye inside it, or so near that the near plane cuts into it, its far face shows from inside as
// before; an open box shows its far face through its hole, and a sphere (a lathe, its seam and
// poles closed) is drawn front faces only too. Each drawn alone, then merged.
TEST_F(WindowTest, ClosedBoxesShowTheSameFacesWithTheirBackFacesLeftOut) {
    LoadFixture();
    // The cube, its face toward the camera (-z) red, its far face (+z) blue, the others green.
    auto mesh = std::make_shared<Mesh>(*Mesh::Primitive(PrimitiveType::Cube));
    mesh->colors.clear();
    for (const Vector3& n : mesh->normals)
        mesh->colors.push_back(n.z < -0.5f ? Color::red() : n.z > 0.5f ? Color::blue() : Color::green());
    mesh->RecalculateBounds();
    // The same without its red face: open, so seen through the hole its far face shows.
    auto open = std::make_shared<Mesh>(*mesh);
    std::vector<int> kept;
    for (size_t t = 0; t < open->triangles.size(); t += 3)
        if (open->normals[open->triangles[t]].z > -0.5f)
            kept.insert(kept.end(), open->triangles.begin() + t, open->triangles.begin() + t + 3);
    ASSERT_TRUE(open->SetTriangles(kept));
    // A lathe's seam and poles close too: a sphere, red all over.
    auto sphere = std::make_shared<Mesh>(*Mesh::Primitive(PrimitiveType::Sphere));
    sphere->colors.assign(sphere->vertices.size(), Color::red());
    struct Case {
        const char* what;
        const std::shared_ptr<Mesh>* mesh;
        Vector3 scale;
        float eyeZ;  // the camera looks along +z from (0, 2, eyeZ) at the box around (0, 2, 0)
        bool (*shows)(const Pixel&);
        bool oneSided;
    };
    const Case cases[] = {
        {"seen from outside", &mesh, {1, 1, 1}, -6.f, Reddish, true},
        {"mirrored", &mesh, {-1, 1, 1}, -6.f, Reddish, true},
        {"the eye inside", &mesh, {1, 1, 1}, 0.f, InnerBlue, false},
        {"the near plane cutting into it", &mesh, {1, 1, 1}, -0.55f, InnerBlue, false},
        {"open, seen through its hole", &open, {1, 1, 1}, -6.f, InnerBlue, false},
        {"a sphere", &sphere, {1, 1, 1}, -6.f, Reddish, true},
    };
    GameObject* cam = Camera::main()->gameObject();
    Camera::main()->nearClipPlane = 0.3f;
    // Out of the way of the centre of the picture.
    GameObject::Find("RedBox")->transform()->SetPosition({-2.5f, 8, 0});
    GameObject::Find("BlueCapsule")->transform()->SetPosition({2.5f, 8, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* box = GameObject::Create("Solid");
        box->transform()->SetPosition({0, 2, 0});
        box->transform()->SetLocalScale(c.scale);
        box->AddComponent<MeshFilter>()->SetMesh(*c.mesh);
        box->AddComponent<MeshRenderer>();
        cam->transform()->SetPosition({0, 2, c.eyeZ});
        Frames(1);
        for (bool merged : {false, true}) {
            SCOPED_TRACE(merged ? "merged" : "alone");
            if (merged)
                for (int i = 0; i < 70; ++i) {
                    Frames(1);
                    win->Render();
                }
            Draw();
            EXPECT_EQ(win->scene().statics().Contains(box->GetComponent<MeshRenderer>()), merged);
            Pixel p = At(kW / 2, kH / 2);
            EXPECT_TRUE(c.shows(p)) << p.r << " " << p.g << " " << p.b;
            EXPECT_EQ(win->scene().oneSidedCount() > 0, c.oneSided);
        }
        engine::Destroy(box);
        Frames(1);
    }
}

TEST_F(WindowTest, TexturesLoadByNameAndBadOnesDrawPlainColourWithOneWarning) {
    LoadFixture();
    Material* m = RendererOf("RedBox")->material();
    m->color = Color::white();
    m->mainTexture = "Green";
    Draw();
    EXPECT_TRUE(Greenish(AtWorld({-2.5f, 1, -1}))) << "the texture times the white material";
    m->color = Color::red();
    EXPECT_EQ(Log::WarningCount(), 0);

    struct Case {
        const char* texture;
    } cases[] = {{"Broken"}, {"NoSuchTexture"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        int before = Log::WarningCount();
        RendererOf("RedBox")->material()->mainTexture = c.texture;
        Draw();
        Draw();
        EXPECT_TRUE(Reddish(AtWorld({-2.5f, 1, -1}))) << "plain material colour";
        EXPECT_EQ(Log::WarningCount(), before + 1) << "logged once";
    }
}

TEST_F(WindowTest, FilledImagesDrawOnlyTheirFilledPart) {
    LoadFixture();
    auto* image = GameObject::Find("PlayButton")->GetComponent<Image>();
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Horizontal;
    image->fillOrigin = 0;
    image->SetFillAmount(0.5f);
    Draw();
    Rect r = ScreenRectOf("PlayButton");
    int y = static_cast<int>(r.center().y);
    EXPECT_TRUE(Greenish(At(static_cast<int>(r.x + r.width * 0.25f), y)));
    EXPECT_TRUE(Sky(At(static_cast<int>(r.x + r.width * 0.75f), y)));

    // Radial from the bottom, clockwise, half way: the left half is filled.
    image->fillMethod = Image::FillMethod::Radial360;
    image->fillClockwise = true;
    Draw();
    EXPECT_TRUE(Greenish(At(static_cast<int>(r.x + r.width * 0.25f), y)));
    EXPECT_TRUE(Sky(At(static_cast<int>(r.x + r.width * 0.75f), y)));
}

}  // namespace

namespace {
TEST_F(WindowTest, ClosingTheWindowEndsThePolling) {
    LoadFixture();
    EXPECT_TRUE(win->PollEvents());
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_FALSE(win->PollEvents());
}
}  // namespace

#include "engine/ui/Canvas.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"

namespace {

// A control under the fixture's HUD canvas at a screen rectangle (lower-left anchored).
GameObject* Control(const std::string& name, const Rect& at, const Color& color) {
    GameObject* go = GameObject::Create(name, GameObject::Find("Hud"));
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {at.x, at.y};
    rt->sizeDelta = {at.width, at.height};
    go->AddComponent<Image>()->color = color;
    return go;
}

TEST_F(WindowTest, DropdownsOpenDrawTheirListAndPickByMouse) {
    LoadFixture();
    auto* d = Control("Quality", Rect(200, 300, 160, 40), {0.3f, 0.3f, 0.3f, 1})->AddComponent<Dropdown>();
    d->AddOptions({"Low", "Medium", "High"});
    Frames(1);
    Vector2 centre = ScreenRectOf("Quality").center();
    PushMouseButton(centre, true);
    PushMouseButton(centre, false);
    Frames(1);
    ASSERT_TRUE(d->IsExpanded());
    Draw();
    // The list hangs below the dropdown, one row of its height per option; the chosen one tinted.
    EXPECT_GT(At(static_cast<int>(centre.x), static_cast<int>(centre.y) - 40 * 2).r, 200) << "second row";
    EXPECT_GT(At(static_cast<int>(centre.x) - 70, static_cast<int>(centre.y) - 40 * 3).r, 200) << "third row";

    Vector2 medium(centre.x, centre.y - 40 * 2);
    PushMouseButton(medium, true);
    PushMouseButton(medium, false);
    Frames(1);
    EXPECT_EQ(d->value, 1);
    EXPECT_FALSE(d->IsExpanded());
    Draw();
    EXPECT_TRUE(Sky(At(static_cast<int>(centre.x), static_cast<int>(centre.y) - 40 * 2))) << "closed again";
}

TEST_F(WindowTest, TypingGoesIntoTheFocusedFieldAndNotToTheGame) {
    LoadFixture();
    GameObject* go = Control("Name", Rect(200, 200, 200, 40), {1, 1, 1, 1});
    auto* field = go->AddComponent<InputField>();
    Frames(1);
    Vector2 centre = ScreenRectOf("Name").center();
    PushMouseButton(centre, true);
    PushMouseButton(centre, false);
    Frames(1);
    ASSERT_TRUE(field->isFocused());
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(win->sdlWindow());
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Ada");
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    PushKey(SDLK_w, true);
    Frames(1);
    EXPECT_EQ(field->text, "Ada");
    EXPECT_FALSE(Input::GetKey(KeyCode::W)) << "a key typed into a field is not the game's";
    PushKey(SDLK_w, false);
    PushKey(SDLK_BACKSPACE, true);
    PushKey(SDLK_RETURN, true);
    Frames(1);
    EXPECT_EQ(field->text, "Ad");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(WindowTest, FingersAreTouchesAndResizingSetsTheScreen) {
    LoadFixture();
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.windowID = SDL_GetWindowID(win->sdlWindow());
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;  // SDL counts from the top
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0) << "the smallest free finger id";
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_NEAR(t.position.x, kW * 0.25f, 1.f);
    EXPECT_NEAR(t.position.y, kH * 0.25f, 1.f);
    e.type = SDL_FINGERUP;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Frames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    SDL_SetWindowSize(win->sdlWindow(), 800, 600);
    for (int i = 0; i < 50 && Screen::width() != 800; ++i) {
        SDL_Delay(10);
        Frames(1);
    }
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
}

}  // namespace

#include "engine/render/GUI.hpp"
#include "engine/ui/CanvasGroup.hpp"

namespace {

TEST_F(WindowTest, PressedTintsCanvasGroupAlphaAndImmediateLabelsShow) {
    LoadFixture();
    Rect button = ScreenRectOf("PlayButton");
    Vector2 centre = button.center();
    Draw();
    int normal = At(static_cast<int>(centre.x), static_cast<int>(centre.y)).g;
    // Held down: the button's pressed colour tints its image.
    PushMouseButton(centre, true);
    Frames(1);
    Draw();
    int pressed = At(static_cast<int>(centre.x), static_cast<int>(centre.y)).g;
    EXPECT_LT(pressed, normal - 20);
    PushMouseButton(centre, false);
    Frames(1);

    // A canvas group at alpha 0 hides everything under it.
    GameObject::Find("Hud")->AddComponent<CanvasGroup>()->alpha = 0.f;
    Frames(1);
    Draw();
    EXPECT_TRUE(Sky(At(static_cast<int>(centre.x), static_cast<int>(centre.y))));
    EXPECT_EQ(CountIn(ScreenRectOf("Score"), [](const Pixel& p) { return p.r > 200; }), 0);

    // Immediate-mode items of this frame, from the top left.
    GUI::color() = Color(1, 1, 0, 1);
    GUI::Label(Rect(300, 20, 200, 30), "LABEL");
    GUI::DrawTexture(Rect(300, 100, 40, 40), "NoSuchPicture");
    Draw();
    EXPECT_GT(CountIn(Rect(300, kH - 50, 200, 30), [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b < 80; }), 20);
    EXPECT_EQ(At(320, kH - 120).b, 0) << "a texture that is missing draws its tint";
    EXPECT_GT(At(320, kH - 120).r, 200);
}

}  // namespace
