/*
 * Checks how anchors, pivot, position and size become a rectangle in screen pixels, measured from
 * the lower left, first for direct children of a canvas and then through scaled and turned
 * parents. The same rectangles are then read under a canvas scaler and a changed screen
 * resolution. Layout is read straight after the fields are set, with no frame run in between, so
 * results must follow the current values. Two further tests cover the screen's defaults after a
 * runtime reset and the stripping of rich text tags.
 */
#include "engine/Screen.hpp"
#include "engine/ui/CanvasScaler.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiFixture.hpp"

#include <cmath>

namespace uitest {
namespace {

class RectTransformTest : public UiTest {};

// Compares within a thousandth of a pixel, as the values come from float arithmetic. The checks
// are non-fatal, so one bad case reports all its wrong components under its label and the rest
// still run.
void ExpectRect(const Rect& r, const Rect& want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 1e-3) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3) << what;
    EXPECT_NEAR(r.width, want.width, 1e-3) << what;
    EXPECT_NEAR(r.height, want.height, 1e-3) << what;
}

TEST_F(RectTransformTest, AnchorsPivotPositionAndSizeGiveTheScreenRectangle) {
    struct Case {
        const char* name;
        // The parent's size times the anchor span, plus size, gives the extent; the pivot then
        // places it. For "offset from stretched centre" the anchors span 480 to 1440, so the width
        // is 960 + 0; the pivot sits at 960 + 30 = 990, and the left edge at 990 - 480 = 510.
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Rect want;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {910, 515, 100, 50}},
        {"lower left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"upper right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1810, 1010, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1880, 1060}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {0, 980, 1920, 100}},
        {"pivot top left at the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {200, 100}, {960, 440, 200, 100}},
        {"offset from stretched centre", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {30, -40}, {0, 60}, {510, 470, 960, 60}},
    };
    GameObject* canvas = MakeCanvas("Canvas", 0);
    for (const Case& c : cases) {
        auto* rt = GameObject::Create(c.name, canvas)->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.pos;
        rt->sizeDelta = c.size;
        ExpectRect(rt->screenRect(), c.want, c.name);
        // The pivot lands where the rectangle says it is.
        Vector2 p = rt->position();
        EXPECT_NEAR(p.x, c.want.x + c.want.width * c.pivot.x, 1e-3) << c.name;
        EXPECT_NEAR(p.y, c.want.y + c.want.height * c.pivot.y, 1e-3) << c.name;
    }
}

TEST_F(RectTransformTest, NestedRectsFollowTheirParentsScaleAndRotation) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    RectTransform* panel = MakeRect("Panel", canvas, {100, 100}, {400, 200});
    auto* child = GameObject::Create("Child", panel->gameObject())->AddComponent<RectTransform>();
    // These anchors take the panel's upper right quarter: from 100 + 200 = 300 across and 100 +
    // 100 = 200 up, 200 by 100.
    child->anchorMin = {0.5f, 0.5f};
    child->anchorMax = {1, 1};
    child->sizeDelta = {0, 0};
    ExpectRect(child->screenRect(), {300, 200, 200, 100}, "upper right quarter");

    // The panel's pivot is its lower left corner, so that corner stays at (100, 100) while the
    // child's offset of (200, 100) doubles to give (500, 300).
    panel->transform()->SetLocalScale({2, 2, 1});
    ExpectRect(panel->screenRect(), {100, 100, 800, 400}, "scaled panel");
    ExpectRect(child->screenRect(), {500, 300, 400, 200}, "child of the scaled panel");

    // A quarter turn about the pivot swaps the extents.
    panel->transform()->SetLocalScale({1, 1, 1});
    // The child turns about its centre (400, 250), so 200 by 100 becomes 100 by 200, starting at
    // (350, 150).
    child->transform()->SetLocalEulerAngles({0, 0, 90});
    ExpectRect(child->screenRect(), {350, 150, 100, 200}, "turned child");
    Vector3 corners[4];
    child->GetWorldCorners(corners);
    // Lower left of the turned rect moved to the lower right, counter-clockwise.
    EXPECT_NEAR(corners[0].x, 450, 1e-3);
    EXPECT_NEAR(corners[0].y, 150, 1e-3);

    // Screen to local inverts all of it.
    Vector2 local;
    // Local points are measured from the pivot, so the corner found above comes back as minus half
    // the unturned size.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(child, {450, 150}, local));
    EXPECT_NEAR(local.x, -100, 1e-3);
    EXPECT_NEAR(local.y, -50, 1e-3);
    // Each point tells the turned shape from the unturned one: (400, 340) lies only in the turned
    // rectangle, (490, 250) only in the unturned one.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(child, {400, 340}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(child, {490, 250}));

    // Setting the screen position moves the anchored position by the difference.
    child->transform()->SetLocalEulerAngles({0, 0, 0});
    // The centre was at (400, 250) with no offset; with every scale at 1, the move of (20, 10)
    // pixels goes unchanged into the anchored position.
    child->SetPosition({420, 260});
    EXPECT_NEAR(child->position().x, 420, 1e-3);
    EXPECT_NEAR(child->position().y, 260, 1e-3);
    EXPECT_NEAR(child->anchoredPosition.x, 20, 1e-3);
    EXPECT_NEAR(child->anchoredPosition.y, 10, 1e-3);

    // A zero scale cannot be inverted: a clear false, not garbage.
    panel->transform()->SetLocalScale({0, 0, 1});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(child, {450, 150}, local));
    EXPECT_FALSE(child->ContainsScreenPoint({100, 100}));
}

TEST_F(RectTransformTest, CanvasScalerMatchesTheReferenceResolution) {
    struct Case {
        CanvasScaler::ScaleMode mode;
        Vector2 reference;
        CanvasScaler::ScreenMatchMode match;
        float matchWidthOrHeight;
        float wantScale;
    };
    // Width fits at 1920 / 1920 = 1 and height at 1080 / 540 = 2. An even match blends them
    // geometrically, giving the root of 2 and not the mean 1.5; Expand takes the smaller ratio,
    // Shrink the larger.
    const float root2 = std::sqrt(2.f);
    const Case cases[] = {
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {1280, 720}, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 1.5f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {1920, 540}, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, root2},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {1920, 540}, CanvasScaler::ScreenMatchMode::Expand, 0, 1.f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, {1920, 540}, CanvasScaler::ScreenMatchMode::Shrink, 0, 2.f},
        {CanvasScaler::ScaleMode::ConstantPixelSize, {0, 0}, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 0.75f},
    };
    GameObject* canvas = MakeCanvas("Canvas", 0);
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    // Counts only in the constant pixel size case; the other cases expect scales that ignore it.
    scaler->scaleFactor = 0.75f;
    RectTransform* box = MakeRect("Box", canvas, {10, 10}, {100, 100});
    for (const Case& c : cases) {
        scaler->uiScaleMode = c.mode;
        scaler->referenceResolution = c.reference;
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.matchWidthOrHeight;
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.wantScale, 1e-4);
        ExpectRect(box->screenRect(), {10 * c.wantScale, 10 * c.wantScale, 100 * c.wantScale, 100 * c.wantScale},
                   "scaled box");
    }
    // The root canvas covers the screen in its own units, whatever the resolution.
    ASSERT_TRUE(Screen::SetResolution(1280, 720));
    // The last case left the constant mode set, so it is switched back here. Matching width gives
    // 1280 / 1920 = 2/3, and 720 / (2/3) = 1080 units of height.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    scaler->matchWidthOrHeight = 0;
    ExpectRect(canvas->GetComponent<RectTransform>()->rect(), {-960, -540, 1920, 1080}, "canvas in reference units");
    ExpectRect(canvas->GetComponent<RectTransform>()->screenRect(), {0, 0, 1280, 720}, "canvas on the screen");
    // A zero width is refused, and the resolution set before stays.
    EXPECT_FALSE(Screen::SetResolution(0, 720));
    EXPECT_EQ(Screen::width(), 1280);
}

TEST_F(RectTransformTest, ResetRestoresTheHeadlessScreen) {
    // Both settings differ from the defaults, so the checks below pass only if the reset really
    // restores them. The fixture relies on this to keep one test's resolution out of the next.
    ASSERT_TRUE(Screen::SetResolution(800, 600));
    ASSERT_TRUE(Screen::SetDpi(320));
    Runtime::Get().Reset();
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_FLOAT_EQ(Screen::dpi(), 96.f);
}

TEST_F(RectTransformTest, ParsedTextDropsOnlyRichTextTags) {
    struct Case {
        const char* text;
        const char* parsed;
    };
    const Case cases[] = {
        {"<b>Mission</b> passed", "Mission passed"},
        {"<color=#FF0000>+500</color> coins", "+500 coins"},
        {"<size=40><i>Big</i></size>", "Big"},
        {"Line one<br>line two", "Line one\nline two"},
        {"5 < 7 and <unknown> stays", "5 < 7 and <unknown> stays"},
        {"open <b", "open <b"},
        {"<COLOR=red>Caps</COLOR>", "Caps"},
    };
    auto* text = GameObject::Create("Label")->AddComponent<Text>();
    for (const Case& c : cases) {
        // One component serves all the cases, so a parse result kept from the previous string
        // would show up as a mismatch.
        text->SetText(c.text);
        EXPECT_EQ(text->GetParsedText(), c.parsed) << c.text;
        // Parsing leaves the source string as it was, tags included.
        EXPECT_EQ(text->text, c.text);
    }
    // With rich text off, even known tags are kept as plain characters.
    text->richText = false;
    text->SetText("<b>raw</b>");
    EXPECT_EQ(text->GetParsedText(), "<b>raw</b>");
}

}  // namespace
}  // namespace uitest
