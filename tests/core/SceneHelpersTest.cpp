// Small scene pieces of the app shell and the designers' helpers, in a real runtime.
#include "CoreTestSupport.hpp"

#include "core/AppController_Brontal.hpp"
#include "core/MoveTowardsTargetController.hpp"
#include "core/RotatingUI.hpp"
#include "core/SetRotationOccordinToSiblings.hpp"
#include "core/SettingUIScale.hpp"
#include "core/Utility.hpp"
#include "core/WaitAndDisable2D.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Screen.hpp"
#include "engine/Transform.hpp"

namespace {

using engine::GameObject;
using SceneHelpersTest = CoreTest;

TEST_F(SceneHelpersTest, ReferenceScreenSizesScaleBothWays) {
    engine::Screen::SetResolution(1920, 1080);
    EXPECT_FLOAT_EQ(AppController_Brontal::getMWidth(640), 960);
    EXPECT_FLOAT_EQ(AppController_Brontal::getRWidth(960), 640);
    EXPECT_FLOAT_EQ(AppController_Brontal::getMHeight(360), 540);
    EXPECT_FLOAT_EQ(AppController_Brontal::getRHeight(540), 360);
}

TEST_F(SceneHelpersTest, TwoFingersAnswerNoTouchTest) {
    engine::Input::BeginTouch(0, {100, 100});
    engine::Input::BeginTouch(1, {300, 100});
    Frames(1);
    EXPECT_FALSE(Utility::isTouched());
    EXPECT_FALSE(Utility::isTouchedDown());
    EXPECT_EQ(Utility::isClicked_2D(), nullptr);
    EXPECT_EQ(Utility::getPositionVector3(1), engine::Vector3(0, 0, 0));
    engine::Input::EndTouch(1);
    Frames(2);
    EXPECT_TRUE(Utility::isTouched());
    EXPECT_EQ(Utility::getPositionVector3(1), engine::Vector3(100, 100, 0));
    // Not the touch's first frame any more.
    EXPECT_EQ(Utility::getPositionVector3(0), engine::Vector3(0, 0, 0));
    EXPECT_EQ(Utility::getDeltaPositionVector2(), engine::Vector2(0, 0));
}

TEST_F(SceneHelpersTest, WaitAndDisable2DHidesFiveSecondsAfterEachEnabling) {
    GameObject* go = GameObject::Create("Hint");
    go->AddComponent<WaitAndDisable2D>();
    for (int round = 0; round < 2; ++round) {
        go->SetActive(true);
        Frames(60 * 5 - 10);
        EXPECT_TRUE(go->activeSelf()) << round;
        Frames(20);
        EXPECT_FALSE(go->activeSelf()) << round;
        EXPECT_FALSE(go->IsDestroying());
    }
}

TEST_F(SceneHelpersTest, RotationAndPathHelpersKeepTheirQuirks) {
    // Per frame, not per second.
    GameObject* spinner = GameObject::Create("Spinner");
    spinner->AddComponent<RotatingUI>();
    Frames(60);
    EXPECT_NEAR(spinner->transform()->localEulerAngles().z, 6, 0.05);

    // A node straight above counts as reached at once; the height never changes.
    GameObject* path = GameObject::Create("Path");
    GameObject* n0 = GameObject::Create("N0", path);
    n0->transform()->SetPosition({0, 10, 0});
    GameObject* n1 = GameObject::Create("N1", path);
    n1->transform()->SetPosition({5, -3, 0});
    GameObject* walker = GameObject::Create("Walker");
    walker->SetActive(false);
    auto* move = walker->AddComponent<MoveTowardsTargetController>();
    move->pathContainer = path->transform();
    walker->SetActive(true);
    Frames(2);
    EXPECT_EQ(move->currentNode, 1);
    Frames(120);
    EXPECT_TRUE(move->isArrived);
    EXPECT_FLOAT_EQ(walker->transform()->position().y, 0);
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
    EXPECT_LT(scaled->transform()->localScale().x, 0);
}

}  // namespace
