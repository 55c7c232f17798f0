#include "engine/Input.hpp"
#include "engine/ScriptDriver.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Sprites.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiFixture.hpp"

namespace uitest {
namespace {

// Two canvases with a button each over the same spot; the lower canvas is made first, the
// upper one sorts higher.
class EventSystemTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        lowCanvas = MakeCanvas("Low", 0);
        highCanvas = MakeCanvas("High", 5);
        // Made after the high canvas but sorted below it.
        low = MakeElement<Button>("LowButton", lowCanvas, {100, 100}, {200, 100});
        high = MakeElement<Button>("HighButton", highCanvas, {150, 120}, {200, 100});
        low->onClick.AddListener([this] { ++lowClicks; });
        high->onClick.AddListener([this] { ++highClicks; });
    }
    void TearDown() override {
        Sprites::Clear();
        UiTest::TearDown();
    }
    GameObject* lowCanvas = nullptr;
    GameObject* highCanvas = nullptr;
    Button* low = nullptr;
    Button* high = nullptr;
    int lowClicks = 0, highClicks = 0;
    const Vector2 overlap{200, 150};
};

TEST_F(EventSystemTest, TheHigherCanvasTakesTheClickAndGroupsDecideWhatPassesThrough) {
    auto* group = highCanvas->AddComponent<CanvasGroup>();
    struct Case {
        const char* name;
        bool blocksRaycasts, interactable, raycastTarget;
        int wantLow, wantHigh;
        const char* wantHit;  // the object the hit test reports, "" none
    };
    const Case cases[] = {
        {"plain", true, true, true, 0, 1, "HighButton"},
        {"group lets rays through", false, true, true, 1, 0, "LowButton"},
        {"group not interactable still blocks", true, false, true, 0, 0, "HighButton"},
        {"image not a raycast target", true, true, false, 1, 0, "LowButton"},
    };
    for (const Case& c : cases) {
        group->blocksRaycasts = c.blocksRaycasts;
        group->interactable = c.interactable;
        high->gameObject()->GetComponent<Image>()->raycastTarget = c.raycastTarget;
        lowClicks = highClicks = 0;
        RaycastResult hit;
        ASSERT_TRUE(EventSystem::Raycast(overlap, hit)) << c.name;
        EXPECT_EQ(hit.gameObject->name, c.wantHit) << c.name;
        EXPECT_TRUE(EventSystem::Tap(overlap)) << c.name;
        EXPECT_EQ(lowClicks, c.wantLow) << c.name;
        EXPECT_EQ(highClicks, c.wantHigh) << c.name;
    }
    // The high button alone, outside the overlap, is disabled by its group's interactable flag.
    group->blocksRaycasts = true;
    group->interactable = false;
    high->gameObject()->GetComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(high->currentSelectionState(), Selectable::SelectionState::Disabled);

    // Sorting order, not creation order, decides: swap them.
    lowCanvas->GetComponent<Canvas>()->sortingOrder = 10;
    std::vector<RaycastResult> all;
    EventSystem::RaycastAll(overlap, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject->name, "LowButton");
    EXPECT_EQ(all[1].gameObject->name, "HighButton");
    // An empty spot hits nothing and a tap there reports it.
    RaycastResult none;
    EXPECT_FALSE(EventSystem::Raycast({1500, 900}, none));
    EXPECT_FALSE(EventSystem::Tap({1500, 900}));
}

TEST_F(EventSystemTest, NestedCanvasesAndLaterSiblingsDrawOnTop) {
    // A sibling made later in the same canvas covers the earlier one.
    auto* cover = MakeElement<Image>("Cover", lowCanvas, {0, 0}, {400, 400});
    lowCanvas->GetComponent<Canvas>()->sortingOrder = 10;
    RaycastResult hit;
    ASSERT_TRUE(EventSystem::Raycast(overlap, hit));
    EXPECT_EQ(hit.gameObject, cover->gameObject());

    // A nested canvas that overrides sorting leaves its parent's order.
    auto* nested = cover->gameObject()->AddComponent<Canvas>();
    nested->overrideSorting = true;
    nested->sortingOrder = -1;
    ASSERT_TRUE(EventSystem::Raycast(overlap, hit));
    EXPECT_EQ(hit.gameObject->name, "LowButton");
    // An inactive object takes nothing.
    low->gameObject()->SetActive(false);
    ASSERT_TRUE(EventSystem::Raycast(overlap, hit));
    EXPECT_EQ(hit.gameObject->name, "HighButton");
}

TEST_F(EventSystemTest, AClickIsAPressAndAReleaseOnTheSameElement) {
    // Children without a handler pass the press up to the button.
    auto* label = MakeElement<Text>("Label", high->gameObject(), {10, 10}, {50, 30});
    Vector2 onLabel = label->rectTransform()->screenRect().center();
    EventSystem::PointerDown(0, onLabel);
    EXPECT_TRUE(high->IsPressed());
    EXPECT_EQ(high->currentSelectionState(), Selectable::SelectionState::Pressed);
    // The button's image shows the pressed tint while held.
    EXPECT_EQ(high->gameObject()->GetComponent<Image>()->tint, high->colors.pressedColor);
    EventSystem::PointerUp(0, onLabel);
    EXPECT_EQ(highClicks, 1);
    EXPECT_FALSE(high->IsPressed());

    // Pressed on one, released on another: neither clicks.
    EventSystem::PointerDown(1, {110, 110});
    EventSystem::PointerUp(1, {330, 200});
    EXPECT_EQ(lowClicks, 0);
    EXPECT_EQ(highClicks, 1);
    // A cancelled touch does not click.
    EventSystem::PointerDown(2, overlap);
    EventSystem::PointerUp(2, overlap, true);
    EXPECT_EQ(highClicks, 1);
    // Two fingers press independently.
    EventSystem::PointerDown(3, {110, 110});
    EventSystem::PointerDown(4, {330, 200});
    EventSystem::PointerUp(4, {330, 200});
    EventSystem::PointerUp(3, {110, 110});
    EXPECT_EQ(lowClicks, 1);
    EXPECT_EQ(highClicks, 2);
    EXPECT_EQ(high->gameObject()->GetComponent<Image>()->tint, high->colors.normalColor);
    // A button turned off by code ignores the click and shows the disabled tint.
    high->SetInteractable(false);
    EventSystem::Tap(overlap);
    EXPECT_EQ(highClicks, 2);
    EXPECT_EQ(high->gameObject()->GetComponent<Image>()->tint, high->colors.disabledColor);
}

TEST_F(EventSystemTest, TouchesFromInputReachTheButtonsInTheFrame) {
    Runtime::Get().Frame();
    Input::BeginTouch(7, overlap);
    Runtime::Get().Frame();
    EXPECT_TRUE(high->IsPressed());
    EXPECT_EQ(highClicks, 0);
    Input::EndTouch(7);
    Runtime::Get().Frame();
    EXPECT_EQ(highClicks, 1);
    // The mouse clicks too.
    Input::SetMousePosition({110, 110});
    Input::SetMouseButton(0, true);
    Runtime::Get().Frame();
    Input::SetMouseButton(0, false);
    Runtime::Get().Frame();
    EXPECT_EQ(lowClicks, 1);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(-1));
}

TEST_F(EventSystemTest, AlphaThresholdLetsTransparentPixelsThrough) {
    // A ring: transparent within a radius of 0.3 of the centre, opaque elsewhere.
    Sprites::SetAlphaLookup([](const std::string& sprite, const Vector2& uv) {
        if (sprite != "ring") return -1.f;
        return glm::length(uv - Vector2(0.5f, 0.5f)) < 0.3f ? 0.f : 1.f;
    });
    Image* ring = high->gameObject()->GetComponent<Image>();
    ring->sprite = "ring";
    ring->alphaHitTestMinimumThreshold = 0.5f;
    Vector2 centre = ring->rectTransform()->screenRect().center();  // (250, 170): over the low button too
    Vector2 edge{160, 130};                                            // opaque corner, over both
    RaycastResult hit;
    ASSERT_TRUE(EventSystem::Raycast(centre, hit));
    EXPECT_EQ(hit.gameObject->name, "LowButton");
    ASSERT_TRUE(EventSystem::Raycast(edge, hit));
    EXPECT_EQ(hit.gameObject->name, "HighButton");
    // Threshold 0 tests nothing; an unknown sprite counts as opaque.
    ring->alphaHitTestMinimumThreshold = 0.f;
    ASSERT_TRUE(EventSystem::Raycast(centre, hit));
    EXPECT_EQ(hit.gameObject->name, "HighButton");
    ring->alphaHitTestMinimumThreshold = 0.5f;
    ring->sprite = "unknown";
    ASSERT_TRUE(EventSystem::Raycast(centre, hit));
    EXPECT_EQ(hit.gameObject->name, "HighButton");
}

TEST_F(EventSystemTest, TapByNameWorksFromCodeAndFromTheScriptedDriver) {
    EXPECT_TRUE(Input::TapElement("HighButton"));
    EXPECT_EQ(highClicks, 1);
    // Covered by the higher canvas at its centre? Its centre (200, 150) is under HighButton.
    EXPECT_FALSE(Input::TapElement("LowButton"));
    EXPECT_EQ(lowClicks, 0);
    EXPECT_FALSE(Input::TapElement("NoSuchButton"));
    // Hidden: not found.
    high->gameObject()->SetActive(false);
    EXPECT_TRUE(Input::TapElement("LowButton"));
    EXPECT_EQ(lowClicks, 1);
    high->gameObject()->SetActive(true);

    ASSERT_TRUE(ScriptDriver::Load(Json::parse(R"({"steps": [
        {"at": 0.1, "tap": "HighButton"},
        {"frame": 3, "tap": "HighButton"}
    ]})")));
    Runtime::Get().RunFrames(20);
    EXPECT_EQ(highClicks, 3);
    EXPECT_EQ(ScriptDriver::Pending(), 0u);
}

}  // namespace
}  // namespace uitest
