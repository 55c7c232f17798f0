// Small scene pieces of the app shell and the designers' helpers, in a real runtime.
#include "CoreTestSupport.hpp"

#include "core/base/Utility.hpp"
#include "core/flow/AppController_Brontal.hpp"
#include "core/scene/CopyTransform.hpp"
#include "core/scene/FeaturesOnScriptsInitializationInPlayMode.hpp"
#include "core/scene/LineRendererPointsPositionSetter.hpp"
#include "core/scene/MoveAndReturn.hpp"
#include "core/scene/MoveTowardsTargetController.hpp"
#include "core/scene/PlaceObjectOnFloor.hpp"
#include "core/scene/RotatingUI.hpp"
#include "core/scene/ScaleInOut.hpp"
#include "core/scene/SetRotationOccordinToSiblings.hpp"
#include "core/scene/UIFader.hpp"
#include "core/scene/WaitAndDisable2D.hpp"
#include "core/settings/SettingUIScale.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/ui/Image.hpp"

#include <algorithm>

namespace {

using engine::GameObject;
using SceneHelpersTest = CoreTest;

// On a 1920 x 1080 screen both axes scale by 1.5: 640 becomes 960 and 360 becomes 540. The R calls
// divide by the same factor, so each pair of numbers is used once in each direction.
TEST_F(SceneHelpersTest, ReferenceScreenSizesScaleBothWays) {
    engine::Screen::SetResolution(1920, 1080);
    EXPECT_FLOAT_EQ(AppController_Brontal::getMWidth(640), 960);
    EXPECT_FLOAT_EQ(AppController_Brontal::getRWidth(960), 640);
    EXPECT_FLOAT_EQ(AppController_Brontal::getMHeight(360), 540);
    EXPECT_FLOAT_EQ(AppController_Brontal::getRHeight(540), 360);
}

// The touch helpers answer for a single finger only. While two are down they report no touch, no
// hit object and a zero position; once the second is lifted, the first finger is reported again.
TEST_F(SceneHelpersTest, TwoFingersAnswerNoTouchTest) {
    engine::Input::BeginTouch(0, {100, 100});
    engine::Input::BeginTouch(1, {300, 100});
    Frames(1);
    EXPECT_FALSE(Utility::isTouched());
    EXPECT_FALSE(Utility::isTouchedDown());
    EXPECT_EQ(Utility::isClicked_2D(), nullptr);
    EXPECT_EQ(Utility::getPositionVector3(1), engine::Vector3(0, 0, 0));
    engine::Input::EndTouch(1);
    // Two frames let the ended touch disappear and take the remaining finger past its first frame,
    // which the checks on arguments 1 and 0 below depend on.
    Frames(2);
    EXPECT_TRUE(Utility::isTouched());
    EXPECT_EQ(Utility::getPositionVector3(1), engine::Vector3(100, 100, 0));
    // Not the touch's first frame any more.
    EXPECT_EQ(Utility::getPositionVector3(0), engine::Vector3(0, 0, 0));
    // The finger has stayed at (100, 100) since it went down, so there is no movement to report.
    EXPECT_EQ(Utility::getDeltaPositionVector2(), engine::Vector2(0, 0));
}

TEST_F(SceneHelpersTest, WaitAndDisable2DHidesFiveSecondsAfterEachEnabling) {
    GameObject* go = GameObject::Create("Hint");
    go->AddComponent<WaitAndDisable2D>();
    // The second round proves that enabling the object starts a new wait. A timer that ran only
    // once would leave the object visible in that round.
    for (int round = 0; round < 2; ++round) {
        go->SetActive(true);
        // At 60 frames a second the limit is frame 300. The checks fall at frame 290, still
        // visible, and frame 310, hidden, so a few frames of drift do no harm.
        Frames(60 * 5 - 10);
        EXPECT_TRUE(go->activeSelf()) << round;
        Frames(20);
        EXPECT_FALSE(go->activeSelf()) << round;
        // The object is switched off, not destroyed; otherwise the next round could not enable it
        // again.
        EXPECT_FALSE(go->IsDestroying());
    }
}

TEST_F(SceneHelpersTest, RotationAndPathHelpersKeepTheirQuirks) {
    // Per frame, not per second.
    GameObject* spinner = GameObject::Create("Spinner");
    spinner->AddComponent<RotatingUI>();
    // The turn is 0.1 degree a frame, so 60 frames give 6 degrees.
    Frames(60);
    EXPECT_NEAR(spinner->transform()->localEulerAngles().z, 6, 0.05);

    // A node straight above counts as reached at once; the height never changes.
    GameObject* path = GameObject::Create("Path");
    GameObject* n0 = GameObject::Create("N0", path);
    // The walker starts at the origin, so this node is 10 m away in height but at no horizontal
    // distance. That is why currentNode is already 1 after two frames.
    n0->transform()->SetPosition({0, 10, 0});
    GameObject* n1 = GameObject::Create("N1", path);
    n1->transform()->SetPosition({5, -3, 0});
    GameObject* walker = GameObject::Create("Walker");
    // The walker stays inactive until pathContainer is set, so the component does not start
    // running without a path.
    walker->SetActive(false);
    auto* move = walker->AddComponent<MoveTowardsTargetController>();
    move->pathContainer = path->transform();
    walker->SetActive(true);
    Frames(2);
    EXPECT_EQ(move->currentNode, 1);
    Frames(120);
    EXPECT_TRUE(move->isArrived);
    EXPECT_FLOAT_EQ(walker->transform()->position().y, 0);
    // The wide tolerance allows the walker to stop short of the node, since arrival is judged by
    // nearness. The node's height of -3 has no effect on y, which stays 0.
    EXPECT_NEAR(walker->transform()->position().x, 5, 0.75);

    // One child: nothing turns, and it still stops.
    GameObject* parent = GameObject::Create("Parent");
    GameObject::Create("Only", parent);
    auto* siblings = parent->AddComponent<SetRotationOccordinToSiblings>();
    Frames(1);
    EXPECT_FALSE(siblings->isRunningUpdate);

    // Nothing limits the scale.
    GameObject* scaled = GameObject::Create("Scaled");
    GameObject* reference = GameObject::Create("Reference");
    reference->transform()->SetPosition({10, 10, 0});
    auto* ui = GameObject::Create("Handle")->AddComponent<SettingUIScale>();
    ui->_enabled = true;
    ui->objectToScale = scaled->transform();
    ui->referenceObjectTransform = reference->transform();
    Frames(150);
    // A value below zero means the scale shrank through zero and came out mirrored, which a lower
    // limit would have prevented.
    EXPECT_LT(scaled->transform()->localScale().x, 0);
}

TEST_F(SceneHelpersTest, MovingHelpersFollowTheirTargetsAndTurnBack) {
    // Back and forth: out at 2 m/s to half a metre, back at 1 m/s to 0.1 m, after half a second.
    GameObject* bob = GameObject::Create("Bob");
    auto* move = bob->AddComponent<MoveAndReturn>();
    // The half-second wait is 30 frames, so after 29 the object must still be exactly at its
    // start.
    Frames(29);
    EXPECT_EQ(bob->transform()->position(), engine::Vector3(0, 0, 0));
    float peak = 0;
    int frames = 0;
    // The frame limit keeps the loop from hanging if the direction never changes. The way out
    // needs 0.5 / 2 = 0.25 s, about 15 frames, well below 60.
    while (move->forwards && frames++ < 60) {
        Frames(1);
        peak = std::max(peak, bob->transform()->position().z);
    }
    // The turn comes on the first frame at or past the limit, so the peak may overshoot by one
    // step: 2 / 60, about 0.033 m.
    EXPECT_NEAR(peak, 0.5f, 2.f / 60.f + 1e-4f);
    float low = peak;
    frames = 0;
    // From 0.5 m back to 0.1 m at 1 m/s takes 0.4 s, about 24 frames. This is what the check for
    // more than 20 frames rests on.
    while (!move->forwards && frames++ < 120) {
        Frames(1);
        low = std::min(low, bob->transform()->position().z);
    }
    EXPECT_GT(frames, 20);  // the way back is slower
    EXPECT_NEAR(low, 0.1f, 1.f / 60.f + 1e-4f);

    // Pulsing: grows to exactly the target, then shrinks back.
    GameObject* pulse = GameObject::Create("Pulse");
    auto* scale = pulse->AddComponent<ScaleInOut>();
    frames = 0;
    while (scale->growing && frames++ < 120) Frames(1);
    // Exact equality is intended: the last growing step has to land on the target, not pass it by
    // part of a step.
    EXPECT_EQ(pulse->transform()->localScale(), engine::Vector3(1.3f, 1.3f, 1.3f));
    Frames(5);
    EXPECT_LT(pulse->transform()->localScale().x, 1.3f);

    // Copying a target with an offset after the frame's updates.
    GameObject* target = GameObject::Create("Target");
    // A turn about y leaves an offset along y unchanged, so the expected position is a plain sum:
    // (3, 0, 0) + (0, 2, 0).
    target->transform()->SetPositionAndRotation({3, 0, 0}, engine::Euler(0, 90, 0));
    auto* copy = GameObject::Create("Copy")->AddComponent<CopyTransform>();
    copy->targetTransform = target->transform();
    copy->positionOffset = {0, 2, 0};
    Frames(1);
    EXPECT_EQ(copy->transform()->position(), engine::Vector3(3, 2, 0));

    // Onto the ground below, found by a real ray.
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 20});
    // The box is 1 m high and centred at y = -0.5, so its top lies at y = 0. The lamp drops from 3
    // to that surface plus its offset, 0.25.
    ground->AddComponent<engine::BoxCollider>()->size = {10, 1, 10};
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition({0, 3, 20});
    lamp->AddComponent<PlaceObjectOnFloor>()->Yoffset = 0.25f;
    Frames(2);
    EXPECT_NEAR(lamp->transform()->position().y, 0.25f, 1e-4);
}

TEST_F(SceneHelpersTest, LinesFadesAndSwitchesActOnTheirObjects) {
    GameObject* line = GameObject::Create("Line");
    auto* renderer = line->AddComponent<engine::LineRenderer>();
    for (int i = 0; i < 4; ++i)
        GameObject::Create("P" + std::to_string(i), line)->transform()->SetPosition({static_cast<float>(i), 0, 0});
    auto* setter = line->AddComponent<LineRendererPointsPositionSetter>();
    setter->lineRenderer = renderer;
    Frames(1);
    // An ASSERT, because reading point 3 below makes sense only if there are four points.
    ASSERT_EQ(renderer->positionCount(), 4);
    EXPECT_EQ(renderer->GetPosition(3), engine::Vector3(3, 0, 0));
    // After the designers simplified the line to two points: two children stay, on them.
    renderer->SetPositions({{0, 1, 0}, {5, 1, 0}});
    setter->SetPointsPositionsToObjectAfterSimplified();
    EXPECT_FALSE(setter->isRunningUpdate);
    // No frame runs between the call and this count, so the surplus children must be out of it by
    // the time the call returns.
    EXPECT_EQ(line->transform()->childCount(), 2);
    EXPECT_EQ(line->transform()->GetChild(1)->position(), engine::Vector3(5, 1, 0));

    // A fade-in runs from opaque to clear and switches the image off.
    GameObject* cover = GameObject::Create("Cover");
    auto* image = cover->AddComponent<engine::Image>();
    // The fader sits on an object of its own, so switching the cover off does not stop it and it
    // can later switch the cover on again.
    auto* fader = GameObject::Create("Fader")->AddComponent<UIFader>();
    fader->img = image;
    fader->Fade(FadeDir::FadeIn, 0.5f, 0.2f);
    // The two times add up to 0.7 s, or 42 frames. After 6 frames the image is still opaque; after
    // 51 the fade is over.
    Frames(6);
    EXPECT_FLOAT_EQ(image->color.a, 1);
    Frames(45);
    EXPECT_FLOAT_EQ(image->color.a, 0);
    EXPECT_FALSE(cover->activeSelf());
    // The cover is inactive after the fade-in, so a fade-out has to activate it as well as bring
    // its alpha back to 1.
    fader->Fade(FadeDir::FadeOut, 0.5f, 0);
    Frames(40);
    EXPECT_FLOAT_EQ(image->color.a, 1);
    EXPECT_TRUE(cover->activeSelf());

    // A switch at start, and one after a wait.
    GameObject* shown = GameObject::Create("Shown");
    shown->SetActive(false);
    // Only the target is set here, so this case also fixes the default behaviour: enable the
    // target without a wait.
    auto* now = GameObject::Create("Now")->AddComponent<FeaturesOnScriptsInitializationInPlayMode>();
    now->targetedObject = shown;
    GameObject* hidden = GameObject::Create("Hidden");
    GameObject* laterObject = GameObject::Create("Later");
    // The object is inactive while its fields are filled in, because OnEnable would otherwise act
    // on the default settings.
    laterObject->SetActive(false);
    auto* later = laterObject->AddComponent<FeaturesOnScriptsInitializationInPlayMode>();
    later->executionArea = ExecutionArea::OnEnable;
    later->executionType = ExecutionType::DisableTargetObject;
    later->targetedObject = hidden;
    later->waitTime = 1;
    laterObject->SetActive(true);
    // Two frames are far short of the one-second wait, so the hidden object is still on; 60 more
    // take it past the end.
    Frames(2);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    Frames(60);
    EXPECT_FALSE(hidden->activeSelf());
}

}  // namespace
