/*
 * Drives the UI controls through direct calls and simulated pointer events, then checks their
 * stored values, their listeners' records and the resulting screen geometry. Each test builds its
 * elements under the canvas the fixture makes, attaches listeners that append to local lists, and
 * compares those lists to see which changes were announced and in what order. Steps within a test
 * build on one another: an expected value often depends on the state the previous call left, so
 * reordering them changes the results. The last test builds its own canvas from JSON and checks
 * that a click wired in data reaches another object.
 */
#include "engine/Assets.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Sprites.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextColorGradient.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "engine/ui/UiFixture.hpp"
#include "engine/Json.hpp"

#include <vector>

namespace uitest {
namespace {

class ControlsTest : public UiTest {
protected:
    // Runs before each test on a new fixture object, so no test sees another's controls. The base
    // setup comes first, and the canvas is then made on top of what it prepares.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas", 0);
    }
    GameObject* canvas = nullptr;
};

TEST_F(ControlsTest, SliderClampsRoundsAndNotifiesOnlyWhenAsked) {
    auto* slider = MakeElement<Slider>("Volume", canvas, {100, 100}, {400, 40});
    auto* fill = MakeRect("Fill", slider->gameObject(), {0, 0}, {0, 0});
    // The slider moves this rect by its anchors, so the fill can be checked as a fraction of the
    // range without any layout sizes.
    slider->fillRect = fill;
    slider->minValue = -80;
    slider->maxValue = 0;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    // One call and its result: whether to go through the notifying setter, the value passed, the
    // value stored, and whether a listener should hear of it.
    struct Case {
        bool notify;
        float set;
        float want;
        bool heard;
    };
    // The rows run in order on one slider. The second is unchanged only because the first left
    // -20, and the NaN row expects the -80 left by the row before it.
    const Case cases[] = {
        {true, -20, -20, true},
        {true, -20, -20, false},     // unchanged: no notice
        {false, -40, -40, false},    // without notify
        {true, 15, 0, true},         // clamped to the maximum
        {true, -200, -80, true},     // and the minimum
        {true, std::nanf(""), -80, false},
    };
    for (const Case& c : cases) {
        size_t before = seen.size();
        if (c.notify)
            slider->SetValue(c.set);
        else
            slider->SetValueWithoutNotify(c.set);
        EXPECT_FLOAT_EQ(slider->value, c.want) << c.set;
        // Growth of the list shows that a notice came. The content is compared only in that case,
        // since otherwise the last entry belongs to an earlier row.
        EXPECT_EQ(seen.size() > before, c.heard) << c.set;
        if (c.heard) {
            EXPECT_FLOAT_EQ(seen.back(), c.want);
        }
    }
    // The fill follows the value even without a notice.
    slider->SetValueWithoutNotify(-20);
    // The fraction of the range: (-20 - -80) / (0 - -80) = 60 / 80 = 0.75.
    EXPECT_NEAR(fill->anchorMax.x, 0.75f, 1e-5);

    // Whole numbers round; a narrower range re-clamps with a notice.
    slider->SetWholeNumbers(true);
    slider->SetValue(-12.6f);
    EXPECT_FLOAT_EQ(slider->value, -13);
    // The value is -13, above the new maximum, so it is pulled down to -30 and the listener hears
    // it although nobody called SetValue.
    slider->SetMaxValue(-30);
    EXPECT_FLOAT_EQ(slider->value, -30);
    EXPECT_FLOAT_EQ(seen.back(), -30);

    // Dragging sets the value from the pointer along the slider.
    slider->SetMaxValue(0);
    // The slider spans x 100 to 500, so x = 200 is (200 - 100) / 400 = 0.25 of the way, and -80 +
    // 0.25 * 80 = -60. The maximum had to go back to 0 first for this sum to hold.
    EventSystem::PointerDown(0, {200, 120});  // a quarter in
    EXPECT_FLOAT_EQ(slider->value, -60);
    EventSystem::PointerMove(0, {500, 120});  // past the right end
    EXPECT_FLOAT_EQ(slider->value, 0);
    EventSystem::PointerUp(0, {500, 120});
    slider->SetInteractable(false);
    // A tap at the left end would give -80 if the slider still took input. The value staying at 0
    // shows that it does not.
    EventSystem::Tap({100, 120});
    EXPECT_FLOAT_EQ(slider->value, 0);
}

TEST_F(ControlsTest, DropdownValueStaysInsideItsOptions) {
    auto* dd = MakeElement<Dropdown>("Quality", canvas, {100, 500}, {300, 60});
    auto* caption = MakeElement<Text>("Caption", dd->gameObject(), {0, 0}, {300, 60});
    // The caption covers the whole dropdown, so it is taken out of the hit test and the tap below
    // lands on the dropdown itself.
    caption->raycastTarget = false;
    dd->captionText = caption;
    dd->AddOptions(std::vector<std::string>{"Low", "Medium", "High"});
    dd->RefreshShownValue();
    EXPECT_EQ(caption->text, "Low");
    std::vector<int> seen;
    dd->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

    dd->SetValue(2);
    EXPECT_EQ(dd->value, 2);
    EXPECT_EQ(caption->text, "High");
    dd->SetValueWithoutNotify(1);
    EXPECT_EQ(caption->text, "Medium");
    dd->SetValue(1);  // unchanged
    dd->SetValue(9);  // clamped to the last
    dd->SetValue(-3);
    // The first 2 is the plain set, the second is 9 clamped to the last index, and the 0 is -3
    // clamped up. The silent set to 1 and the repeated 1 leave no entry.
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(dd->value, 0);

    // A click opens the list; picking an option closes it and notifies.
    EXPECT_TRUE(EventSystem::Tap({150, 530}));
    EXPECT_TRUE(dd->IsExpanded());
    dd->SelectOption(1);
    EXPECT_FALSE(dd->IsExpanded());
    EXPECT_EQ(seen.back(), 1);
    EXPECT_EQ(caption->text, "Medium");
    dd->SelectOption(1);  // closed: refused, no notice
    // Three notices from before plus one for the pick: neither opening the list nor the refused
    // second pick adds any.
    EXPECT_EQ(seen.size(), 4u);

    // Options edited in code: the caption is refreshed on demand only.
    dd->options[1].text = "Normal";
    EXPECT_EQ(caption->text, "Medium");
    dd->RefreshShownValue();
    EXPECT_EQ(caption->text, "Normal");
    // Unlike the text edit above, clearing resets the index and the caption without a separate
    // refresh.
    dd->ClearOptions();
    EXPECT_EQ(dd->value, 0);
    EXPECT_EQ(caption->text, "");
}

TEST_F(ControlsTest, TogglesInAGroupTurnEachOtherOff) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        auto* t = MakeElement<Toggle>("T" + std::to_string(i), canvas, {100.f + 100 * i, 800}, {80, 80});
        auto* check = MakeElement<Image>("Check", t->gameObject(), {10, 10}, {20, 20});
        t->graphic = check;
        t->SetGroup(group);
        // The index is captured by value because the loop variable is gone by the time the
        // listener runs. Entries read as index and new state, so "1+" means toggle 1 went on.
        t->onValueChanged.AddListener([&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    toggles[0]->SetIsOn(true);
    // T1 covers x 200 to 280 and y 800 to 880. The tap misses its small check image at 210 to 230.
    EventSystem::Tap({250, 840});  // T1
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_TRUE(toggles[1]->isOn);
    EXPECT_TRUE(toggles[1]->graphic->enabled());
    EXPECT_FALSE(toggles[0]->graphic->enabled());
    // The one on stays on when tapped again: the group does not allow none.
    EventSystem::Tap({250, 840});
    EXPECT_TRUE(toggles[1]->isOn);
    toggles[2]->SetIsOnWithoutNotify(true);
    // The old toggle reports off before the new one reports on. The second tap on T1 adds nothing,
    // and the silent switch to T2 also turns T1 off without a notice.
    EXPECT_EQ(heard, (std::vector<std::string>{"0+", "0-", "1+"}));
    EXPECT_FALSE(toggles[1]->isOn);
    EXPECT_EQ(group->ActiveToggle(), toggles[2]);
    // Switches off even the last toggle, which a tap could not do, and this time the listener is
    // told.
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(heard.back(), "2-");
}

TEST_F(ControlsTest, ScrollRectBringsAChildIntoView) {
    auto* view = MakeRect("View", canvas, {100, 100}, {300, 400});
    // The content and rows carry no graphic, so this image is what the pointer hits when the drag
    // starts inside the view.
    view->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    // Content taller than the view, its top at the view's top.
    auto* content = GameObject::Create("Content", view->gameObject())->AddComponent<RectTransform>();
    // Anchored to the full width of the view's top edge with the pivot at its own top: a zero
    // offset lines the tops up, and a positive y moves the content up to show lower rows.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 2000};
    scroll->content = content;
    scroll->horizontal = false;
    std::vector<RectTransform*> rows;
    for (int i = 0; i < 20; ++i) {
        auto* row = GameObject::Create("Row" + std::to_string(i), content->gameObject())->AddComponent<RectTransform>();
        row->anchorMin = {0, 1};
        row->anchorMax = {1, 1};
        row->pivot = {0.5f, 1};
        row->sizeDelta = {0, 100};
        // Row i starts 100 * i below the content's top, so row 12 covers 1200 to 1300 of the 2000.
        row->anchoredPosition = {0, -100.f * i};
        rows.push_back(row);
    }
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-4);
    int notices = 0;
    scroll->onValueChanged.AddListener([&](Vector2) { ++notices; });

    // The view is 400 high, so showing row 12's lower edge at 1300 takes an offset of 1300 - 400 =
    // 900. That leaves 900 to 1300 visible, which is why row 10 (1000 to 1100) needs no move
    // afterwards.
    scroll->ScrollTo(rows[12]);
    Rect v = view->screenRect(), r = rows[12]->screenRect();
    EXPECT_GE(r.yMin(), v.yMin() - 1e-3);
    EXPECT_LE(r.yMax(), v.yMax() + 1e-3);
    EXPECT_NEAR(r.yMin(), v.yMin(), 1e-3);  // the least move: it sits on the bottom edge
    EXPECT_EQ(notices, 1);
    // Already in view: nothing moves.
    Vector2 before = content->anchoredPosition;
    scroll->ScrollTo(rows[10]);
    EXPECT_EQ(content->anchoredPosition, before);

    scroll->SetVerticalNormalizedPosition(0);
    // Normalized 1 is the top of the content and 0 the bottom, so the last row now rests on the
    // view's lower edge.
    EXPECT_NEAR(rows[19]->screenRect().yMin(), v.yMin(), 1e-3);
    // Clamped: past the end stays at the end.
    scroll->SetVerticalNormalizedPosition(-1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.f, 1e-4);

    // A drag moves the content with the finger (past the threshold, then follow).
    scroll->SetVerticalNormalizedPosition(1);
    EventSystem::PointerDown(0, {200, 300});
    EventSystem::PointerMove(0, {200, 250});
    EventSystem::PointerMove(0, {200, 350});
    EventSystem::PointerUp(0, {200, 350});
    // The expected 100 is the step from y = 250 to 350, not the net 50 from the press at 300. The
    // first move starts the drag and leaves no offset behind.
    EXPECT_NEAR(content->anchoredPosition.y, 100, 1e-3);
    EXPECT_FALSE(scroll->dragging());
}

TEST_F(ControlsTest, GroupsCombineDownTheTree) {
    auto* outer = canvas->AddComponent<CanvasGroup>();
    auto* panel = MakeElement<Image>("Panel", canvas, {0, 0}, {100, 100});
    auto* inner = panel->gameObject()->AddComponent<CanvasGroup>();
    auto* icon = MakeElement<Image>("Icon", panel->gameObject(), {0, 0}, {10, 10});
    outer->alpha = 0.5f;
    inner->alpha = 0.5f;
    icon->color.a = 0.8f;
    // The icon's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(icon->EffectiveColor().a, 0.2f, 1e-5);
    outer->interactable = false;
    EXPECT_FALSE(CanvasGroup::GroupsAllowInteraction(icon->gameObject()));
    // Cuts the outer group off from everything below the panel, so both its alpha and its
    // interactable flag stop counting and the 0.5 is the inner group's alone.
    inner->ignoreParentGroups = true;
    EXPECT_TRUE(CanvasGroup::GroupsAllowInteraction(icon->gameObject()));
    EXPECT_NEAR(CanvasGroup::GroupAlpha(icon->gameObject()), 0.5f, 1e-5);
    // A disabled group loses its ignoreParentGroups as well as its alpha. The result is still 0.5,
    // but now it comes from the outer group, as the refused interaction confirms.
    inner->SetEnabled(false);
    EXPECT_NEAR(CanvasGroup::GroupAlpha(icon->gameObject()), 0.5f, 1e-5);
    EXPECT_FALSE(CanvasGroup::GroupsAllowInteraction(icon->gameObject()));

    auto* gradient = icon->gameObject()->AddComponent<TextColorGradient>();
    gradient->topColor = {1, 1, 0, 1};
    gradient->bottomColor = {1, 0, 0, 0.5f};
    // Halfway between the two colours: green (1 + 0) / 2 = 0.5 and alpha (1 + 0.5) / 2 = 0.75,
    // with white leaving both unscaled.
    Color mid = gradient->Apply(Color::white(), 0.5f);
    EXPECT_NEAR(mid.g, 0.5f, 1e-5);
    EXPECT_NEAR(mid.a, 0.75f, 1e-5);
}

TEST_F(ControlsTest, ImagesTakeTheirSpriteSizeAndKeepItsAspect) {
    auto* img = MakeElement<Image>("Icon", canvas, {100, 100}, {300, 100});
    img->sprite = "coin";
    EXPECT_FALSE(img->SetNativeSize());  // size unknown: unchanged
    EXPECT_EQ(img->rectTransform()->sizeDelta, Vector2(300, 100));
    ASSERT_TRUE(Sprites::SetSize("coin", {64, 32}));
    EXPECT_FALSE(Sprites::SetSize("bad", {-1, 4}));
    // Preserved aspect fits 2:1 inside 300x100, centred on the pivot's axis (pivot at the left).
    img->preserveAspect = true;
    Rect draw = img->DrawRect();
    // Height is the limit: filling the width of 300 would need 150 of height, so the sprite is
    // drawn 200 by 100.
    EXPECT_NEAR(draw.width, 200, 1e-3);
    EXPECT_NEAR(draw.height, 100, 1e-3);
    EXPECT_NEAR(draw.x, 0, 1e-3);
    ASSERT_TRUE(img->SetNativeSize());
    EXPECT_EQ(img->rectTransform()->sizeDelta, Vector2(64, 32));
    img->SetFillAmount(1.7f);
    EXPECT_FLOAT_EQ(img->fillAmount, 1.f);
    // NaN is ignored and the earlier amount is kept.
    img->SetFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(img->fillAmount, 1.f);
    // A runtime reset also forgets the registered sprite sizes, so the lookup fails again.
    Runtime::Get().Reset();
    Vector2 size;
    EXPECT_FALSE(Sprites::Size("coin", size));
}

TEST_F(ControlsTest, InputFieldKeepsToItsContentTypeAndLimit) {
    auto* field = MakeElement<InputField>("Code", canvas, {0, 0}, {200, 50});
    auto* label = MakeElement<Text>("Label", field->gameObject(), {0, 0}, {200, 50});
    label->raycastTarget = false;
    field->textComponent = label;
    field->contentType = InputField::ContentType::IntegerNumber;
    field->characterLimit = 4;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](std::string s) { changes.push_back(s); });
    field->onEndEdit.AddListener([&](std::string s) { ends.push_back(s); });

    field->AppendText("12");  // not focused: ignored
    EXPECT_EQ(field->text, "");
    EventSystem::Tap({100, 25});
    ASSERT_TRUE(field->isFocused());
    // Filtered character by character: the letter and the point are dropped, and the limit of 4,
    // which counts the minus sign, cuts the rest, leaving "-123".
    field->AppendText("-1a2.345");
    EXPECT_EQ(field->text, "-123");
    EXPECT_EQ(label->text, "-123");
    field->Backspace();
    field->DeactivateInputField();
    // The whole append counts as one change and the backspace as another. Leaving the field
    // reports the final text once through onEndEdit.
    EXPECT_EQ(changes, (std::vector<std::string>{"-123", "-12"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"-12"}));
    field->SetTextWithoutNotify("77");
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(label->text, "77");
}

TEST_F(ControlsTest, SceneDataWiresFieldsAndPersistentClicks) {
    // Counts are cleared so that the check after the build covers only messages from this scene
    // data.
    Log::ResetCounts();
    auto roots = Assets::BuildObjects(Json::parse(R"([
      {"name": "Hud", "components": [
          {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3},
          {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720]}],
       "children": [
         {"name": "Fire", "id": "fire", "components": [
            {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
             "anchoredPosition": [-20, 20], "sizeDelta": [100, 100]},
            {"type": "Image", "sprite": "fire_btn", "color": "#FF000080", "fillMethod": "Horizontal"},
            {"type": "Button", "onClick": [{"target": "@bar", "component": "Image", "method": "SetFillAmount", "arg": 0.25}]}]},
         {"name": "Bar", "id": "bar", "components": [
            {"type": "RectTransform"}, {"type": "Image", "fillAmount": 1}]}
       ]}
    ])"), "hud", Runtime::Get().activeSceneHandle());
    // The button's "@bar" refers to the id, not the name, and to an object listed after it, so the
    // reference has to hold regardless of the order of the siblings.
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(Log::ErrorCount() + Log::WarningCount(), 0);
    EXPECT_EQ(roots[0]->GetComponent<Canvas>()->sortingOrder, 3);
    GameObject* fire = roots[0]->transform()->Find("Fire")->gameObject();
    Image* img = fire->GetComponent<Image>();
    EXPECT_EQ(img->sprite, "fire_btn");
    EXPECT_EQ(img->fillMethod, Image::FillMethod::Horizontal);
    // The last two hex digits of the colour are its alpha: 0x80 is 128 of 255.
    EXPECT_NEAR(img->color.a, 128.f / 255.f, 1e-3);
    // 1.5x: the button sits 30 px in from the lower right, 150 px square.
    Rect r = fire->GetComponent<RectTransform>()->screenRect();
    // The scale is 1920 / 1280 = 1.5, so the 20 unit inset becomes 30 pixels and the 100 unit side
    // 150. The pivot is the lower right corner, hence both are subtracted to reach the left edge.
    EXPECT_NEAR(r.x, 1920 - 30 - 150, 1e-3);
    EXPECT_NEAR(r.y, 30, 1e-3);
    Image* bar = roots[0]->transform()->Find("Bar")->gameObject()->GetComponent<Image>();
    ASSERT_TRUE(EventSystem::ClickObject("Fire"));
    // The bar started at 1, so 0.25 can only have come from the argument stored with the click in
    // the data.
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
}

}  // namespace
}  // namespace uitest
