// The developers' readouts, test scripts and the tuning panel, in a real runtime and store.
#include "CoreTestSupport.hpp"

#include "core/camera/CM_CameraController.hpp"
#include "core/flow/debug/AverageFPSCounter.hpp"
#include "core/flow/debug/LODTestingScript.hpp"
#include "core/flow/debug/ReferencesToAllNegativeScales.hpp"
#include "core/flow/debug/TargetFrameRateSetter.hpp"
#include "core/flow/debug/TestingAdsScript.hpp"
#include "core/flow/debug/TestingAnglesBetweenObjects.hpp"
#include "core/flow/debug/TestingModScriptTesting.hpp"
#include "core/flow/debug/TestingScriptToDisableObjects.hpp"
#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/FrameRate.hpp"
#include "engine/render/LODGroup.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Volume.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "population/AIContoller.hpp"
#include "services/AdmobAdsController.hpp"
#include "services/ShowAdsFlag_ServerDownload.hpp"

namespace {

using engine::GameObject;
using DeveloperToolsTest = CoreTest;

// Each label sits on an object of its own, which the runtime holds; the caller only keeps the
// pointer.
engine::Text* NewText(const std::string& name) { return GameObject::Create(name)->AddComponent<engine::Text>(); }

// Checks three readouts in turn, each on its own objects: the averaged frame rate, the angle to a
// target, and the advertising start-up flags.
TEST_F(DeveloperToolsTest, ReadoutsShowFrameRateAnglesAndAdStartUp) {
    auto* fps = GameObject::Create("Fps")->AddComponent<AverageFPSCounter>();
    fps->fpsText = NewText("FpsText");
    // Twenty frames at 1/60 s are about 0.33 s, short of the refresh. The fifteen that follow
    // bring it to about 0.58 s, past the first refresh but before a second.
    Frames(20);
    EXPECT_EQ(fps->fpsText->text, "");  // the first refresh comes after half a second
    Frames(15);
    // The whole-number part of the average: 1 / (1/60 s in float) is a hair under 60.
    ASSERT_FALSE(fps->fpsText->text.empty());
    // stoi reads the leading whole number and ignores whatever text follows it, so 59 passes as
    // well as 60.
    EXPECT_NEAR(std::stoi(fps->fpsText->text), 60, 1);

    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    // A stands at the origin, unrotated and facing +z, so a target on +x is a quarter turn away.
    // The two readouts give the same angle with opposite signs.
    b->transform()->SetPosition({5, 0, 0});
    auto* angles = a->AddComponent<TestingAnglesBetweenObjects>();
    angles->target = b->transform();
    Frames(1);
    EXPECT_NEAR(angles->angleToTarget, 90, 1e-3);
    EXPECT_NEAR(angles->angleToTargetNew, -90, 1e-3);

    auto* ads = GameObject::Create("Ads")->AddComponent<TestingAdsScript>();
    ads->admobValue = NewText("AdmobText");
    ads->dataDownloadedFromServerValue = NewText("FlagText");
    // This flag has three states: after reset() it holds no value and its label shows nothing
    // behind the colon. The server flag is a plain bool and shows False.
    AdmobAdsController::isAdmobInitialized.reset();
    ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag = false;
    Frames(1);
    EXPECT_EQ(ads->admobValue->text, "admobValue : ");
    EXPECT_EQ(ads->dataDownloadedFromServerValue->text, "dataDownloadedFromServerValue : False");
    AdmobAdsController::isAdmobInitialized = true;
    ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag = true;
    Frames(1);
    EXPECT_EQ(ads->admobValue->text, "admobValue : True");
    EXPECT_EQ(ads->dataDownloadedFromServerValue->text, "dataDownloadedFromServerValue : True");
    // Both flags are static and do not belong to the objects made here, so they are put back by
    // hand for the tests that follow.
    AdmobAdsController::isAdmobInitialized.reset();
    ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag = false;
}

TEST_F(DeveloperToolsTest, DesignTimeToolsDoWhatTheySay) {
    auto* mod = GameObject::Create("Mod")->AddComponent<TestingModScriptTesting>();
    // Values of four, five and eight digits give 2, 5 and 20 with type 0. The three-digit and
    // nine-digit values fall outside what is handled and give type -1 with no addition.
    struct Case {
        int64_t value;
        int64_t addition;
        int type;
    } cases[] = {{12345, 5, 0}, {1234, 2, 0}, {12345678, 20, 0}, {123, 0, -1}, {123456789, 0, -1}};
    for (const Case& c : cases) {
        // One component serves all the cases, so its results are cleared each time; otherwise the
        // 20 from 12345678 could still be there when 123 is checked.
        mod->addition = 0;
        mod->TypeToInstantiate = 0;
        mod->valueToCalculate = c.value;
        mod->CalculateValue();
        EXPECT_EQ(mod->addition, c.addition) << c.value;
        EXPECT_EQ(mod->TypeToInstantiate, c.type) << c.value;
    }

    GameObject* row = GameObject::Create("Row");
    for (int i = 0; i < 5; ++i) GameObject::Create("C" + std::to_string(i), row);
    auto* toggler = row->AddComponent<TestingScriptToDisableObjects>();
    // Writes the children's own active flags as a string in child order, so one comparison covers
    // the whole row.
    auto on = [&] {
        std::string s;
        for (int i = 0; i < 5; ++i) s += row->transform()->GetChild(i)->gameObject()->activeSelf() ? '1' : '0';
        return s;
    };
    // Children whose index divides evenly by 2 stay on: 0, 2 and 4.
    toggler->DisableWRTModular(2);
    EXPECT_EQ(on(), "10101");
    // Zero cannot be used as a divisor, so it is a case of its own: only the first child stays on.
    // The call starts from the row as the previous one left it.
    toggler->DisableWRTModular(0);
    EXPECT_EQ(on(), "10000");
    toggler->EnableAll();
    EXPECT_EQ(on(), "11111");

    // Levels of detail: one per renderer below, with the designers' heights.
    GameObject* house = GameObject::Create("House");
    for (int i = 0; i < 2; ++i) GameObject::Create("Lod" + std::to_string(i), house)->AddComponent<engine::MeshRenderer>();
    auto* lods = house->AddComponent<LODTestingScript>();
    lods->objectSizeToSet = 12;
    // The tool removes itself once it has built the group. This reference turns empty when that
    // happens, whereas the plain pointer must not be used after the frame below.
    engine::Ref<LODTestingScript> watch(lods);
    EXPECT_TRUE(lods->CalculateLODs());
    auto* group = house->GetComponent<engine::LODGroup>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->lodCount(), 2);
    EXPECT_FLOAT_EQ(group->GetLODs()[1].screenRelativeTransitionHeight, 0.02f);
    EXPECT_FLOAT_EQ(group->size, 12);
    Frames(1);
    EXPECT_FALSE(watch);
    // More renderers than heights: refused, nothing built.
    GameObject* tower = GameObject::Create("Tower");
    for (int i = 0; i < 3; ++i) GameObject::Create("Lod" + std::to_string(i), tower)->AddComponent<engine::MeshRenderer>();
    // Cleared so that exactly one error can be expected from the refusal, whatever was logged
    // before.
    engine::Log::ResetCounts();
    EXPECT_FALSE(tower->AddComponent<LODTestingScript>()->CalculateLODs());
    EXPECT_EQ(engine::Log::ErrorCount(), 1);
    EXPECT_EQ(tower->GetComponent<engine::LODGroup>(), nullptr);

    // Negative scales: only box-collider objects, each negative axis flipped.
    GameObject* root = GameObject::Create("Root");
    GameObject* flipped = GameObject::Create("Flipped", root);
    flipped->transform()->SetLocalScale({-2, 1, -1});
    flipped->AddComponent<engine::BoxCollider>();
    GameObject* plain = GameObject::Create("Plain", root);
    plain->transform()->SetLocalScale({-1, 1, 1});
    auto* scales = root->AddComponent<ReferencesToAllNegativeScales>();
    scales->GetAllChilds();
    // Three, because the list includes the root itself besides its two children.
    EXPECT_EQ(scales->allChilds.size(), 3u);
    scales->GetAllChildsWithNegativeSize();
    // Plain has a negative x as well but no box collider, so only Flipped is picked and Plain
    // keeps its -1 to the end.
    ASSERT_EQ(scales->allChildsWithNegativeSize.size(), 1u);
    scales->MakeChildsScaleToPositive();
    EXPECT_EQ(flipped->transform()->localScale(), engine::Vector3(2, 1, 1));
    EXPECT_EQ(plain->transform()->localScale(), engine::Vector3(-1, 1, 1));
}

// The panel reads the screen, the saved quality and the population when it starts, so all of these
// are prepared before it is activated. After that each control is worked in turn and its effect
// read from the engine or the labels.
TEST_F(DeveloperToolsTest, TuningPanelSetsLimitsTiersCapsAndEffects) {
    engine::Screen::SetResolution(1920, 1080);
    engine::Application::screenRefreshRate = 60;
    GameObject* rig = GameObject::Create("Rig");
    auto* cameras = rig->AddComponent<CM_CameraController>();
    auto* camera = GameObject::Create("Main")->AddComponent<engine::Camera>();
    cameras->mainCamera = camera;
    auto* population = GameObject::Create("Population")->AddComponent<AIContoller>();
    // The vehicle slider must take this as its starting value, checked below as 8.
    population->maxVehicles = 8;
    PlayerPrefsHandler::SetCurrentQualitySettings(1);

    GameObject* panelObject = GameObject::Create("Panel");
    // Held inactive while its references are filled in, so that its start-up finds every label,
    // slider and button.
    panelObject->SetActive(false);
    auto* panel = panelObject->AddComponent<TargetFrameRateSetter>();
    panel->currentFrameRate = NewText("Fps");
    panel->refreshRate = NewText("Refresh");
    panel->currentResolution = NewText("Current");
    panel->defaultResolution = NewText("Default");
    panel->vehiclesSliderCount = NewText("Vehicles");
    auto* fps = GameObject::Create("FpsSlider")->AddComponent<engine::Slider>();
    fps->maxValue = 120;
    panel->fpsSlider = fps;
    auto* vehicles = GameObject::Create("VehicleSlider")->AddComponent<engine::Slider>();
    vehicles->maxValue = 30;
    panel->vehiclesSlider = vehicles;
    for (int i = 0; i < 3; ++i) {
        GameObject* b = GameObject::Create("Quality" + std::to_string(i));
        // The highlight of the chosen quality is the colour of this image, so each button needs
        // one.
        b->AddComponent<engine::Image>();
        panel->qualitySetttingsButtons.emplace_back(b->AddComponent<engine::Button>());
    }
    auto profile = std::make_shared<engine::VolumeProfile>();
    profile->Add("Bloom").active = true;
    profile->Add("Vignette").active = false;
    for (int i = 0; i < 2; ++i) {
        auto* v = GameObject::Create("Volume" + std::to_string(i))->AddComponent<engine::Volume>();
        v->SetSharedProfile(profile);
        panel->volumeProfiles.emplace_back(v);
    }
    panelObject->SetActive(true);
    Frames(1);

    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    EXPECT_EQ(panel->currentFrameRate->text, "60 targetFrameRate");
    EXPECT_EQ(panel->refreshRate->text, "60 refreshRateRatio");
    // The label puts the height first, so a 1920 by 1080 screen reads 1080 x 1920.
    EXPECT_EQ(panel->currentResolution->text, "1080 x 1920 Resolution");
    EXPECT_EQ(panel->defaultResolution->text, "1080 x 1920 Default Resolution");
    EXPECT_FLOAT_EQ(vehicles->value, 8);
    const auto tint = [&](int i) { return panel->qualitySetttingsButtons[i]->GetComponent<engine::Image>()->color; };
    // Button 1 is green because the saved quality is 1; the others stay white.
    EXPECT_EQ(tint(1), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(tint(0), engine::Color::white());

    // Called by name, with and without an argument. Given 30 it uses that number; with none it
    // takes the slider's value, and 45.7 is cut down to 45, not rounded to 46.
    panel->CallMethod("LimitFrameRate", engine::Value(30));
    EXPECT_EQ(panel->currentFrameRate->text, "30 targetFrameRate");
    fps->SetValue(45.7f);
    panel->CallMethod("LimitFrameRate");
    EXPECT_EQ(engine::Application::targetFrameRate, 45);

    panel->SetAntiAliasing(2);
    EXPECT_EQ(camera->antialiasing, engine::AntialiasingMode::SubpixelMorphologicalAntiAliasing);
    // There is no mode for 3, so the one chosen just before stays in force.
    panel->SetAntiAliasing(3);
    EXPECT_EQ(camera->antialiasing, engine::AntialiasingMode::SubpixelMorphologicalAntiAliasing);
    panel->SetAntiAliasingQuality(0);
    EXPECT_EQ(camera->antialiasingQuality, engine::AntialiasingQuality::Low);

    // Half of each side: 1080 becomes 540 and 1920 becomes 960. The default label keeps the size
    // found at start-up.
    panel->SetResolutionToCustom(0.5f);
    EXPECT_EQ(panel->currentResolution->text, "540 x 960 Resolution");
    EXPECT_EQ(panel->defaultResolution->text, "1080 x 1920 Default Resolution");

    // Set without notifying, so the count can change only through the explicit call below. The
    // fraction is dropped: 12.9 gives 12 vehicles.
    vehicles->SetValueWithoutNotify(12.9f);
    panel->ChangeVehiclesCount();
    EXPECT_EQ(population->maxVehicles, 12);
    EXPECT_EQ(panel->vehiclesSliderCount->text, "Vehicle Count 12");

    // Two volumes share one profile: one toggle flips it once; twice restores it.
    panel->ToggleBloom();
    EXPECT_FALSE(profile->Get("Bloom")->active);
    panel->ToggleBloom();
    EXPECT_TRUE(profile->Get("Bloom")->active);
    // This effect started switched off, so a single toggle turns it on.
    panel->ToggleVignette();
    EXPECT_TRUE(profile->Get("Vignette")->active);
    // The frame rate limit is static and would otherwise carry over into later tests.
    engine::Application::targetFrameRate = -1;
}

}  // namespace
