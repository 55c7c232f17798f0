// The virtual camera rig: priority selection and blends on the brain, the orbit rig driven
// by the installed axis provider, follow offsets, overrides and impulse shake.
#include "engine/EngineTestSupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraAxisProvider.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraImpulse.hpp"
#include "engine/camera/CameraImpulseSource.hpp"
#include "engine/camera/VirtualCamera.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace engine;

namespace {

class CameraRigTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        camera = go->AddComponent<Camera>();
        brain = go->AddComponent<CameraBrain>();
        target = GameObject::Create("Player")->transform();
    }
    // A shot standing still at a pose, with its own lens.
    VirtualCamera* Shot(const std::string& name, int priority, const Vector3& pos, float fov = 60.f) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPositionAndRotation(pos, LookRotation(-pos));
        auto* v = go->AddComponent<VirtualCamera>();
        v->body = CameraBody::None;
        v->priority = priority;
        v->lens.fieldOfView = fov;
        return v;
    }
    Vector3 CamPos() const { return camera->transform()->position(); }
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    Transform* target = nullptr;
};

TEST_F(CameraRigTest, HighestPriorityGoesLiveAndTheBrainBlendsToItOverTheBlendTime) {
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 1.f};
    const Vector3 pa{0, 0, -10}, pb{10, 0, 0};
    VirtualCamera* a = Shot("A", 10, pa, 40.f);
    VirtualCamera* b = Shot("B", 5, pb, 80.f);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), a);
    EXPECT_FALSE(brain->IsBlending());  // the first shot is a cut
    EXPECT_NEAR(Distance(CamPos(), pa), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.f);

    b->priority = 20;
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    EXPECT_TRUE(brain->IsBlending());
    Frames(30);  // half of the one-second blend
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 0.02f);
    Vector3 mid = CamPos();
    // Ease in-out: at half time the pose and lens sit half way between the two shots.
    EXPECT_NEAR(Distance(mid, (pa + pb) * 0.5f), 0.f, 0.2f);
    EXPECT_GT(Distance(mid, pa), 2.f);
    EXPECT_GT(Distance(mid, pb), 2.f);
    EXPECT_GT(camera->fieldOfView, 45.f);
    EXPECT_LT(camera->fieldOfView, 75.f);
    float angleToA = Angle(camera->transform()->rotation(), a->transform()->rotation());
    float angleToB = Angle(camera->transform()->rotation(), b->transform()->rotation());
    EXPECT_GT(angleToA, 10.f);
    EXPECT_GT(angleToB, 10.f);

    Frames(31);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Distance(CamPos(), pb), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80.f);

    // A zero blend time cuts at once.
    brain->defaultBlend.time = 0.f;
    a->priority = 30;
    Frames(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Distance(CamPos(), pa), 0.f, 1e-4f);
}

TEST_F(CameraRigTest, BlendsRunOnRealTimeUnlessToldToFollowTheTimeScale) {
    brain->defaultBlend = {CameraBlendStyle::Linear, 1.f};
    Shot("A", 10, {0, 0, -10});
    VirtualCamera* b = Shot("B", 5, {10, 0, 0});
    Frames(1);
    Time::SetTimeScale(0.f);
    b->priority = 20;
    Frames(31);
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 0.02f);  // a paused game still blends
    brain->ignoreTimeScale = false;
    Frames(30);
    EXPECT_NEAR(brain->BlendProgress(), 0.5f, 0.02f);  // game time stands still
    Time::SetTimeScale(1.f);
    Frames(31);
    EXPECT_FALSE(brain->IsBlending());
}

TEST_F(CameraRigTest, SamePriorityGoesToTheCameraActivatedLast) {
    brain->defaultBlend.time = 0.f;
    VirtualCamera* a = Shot("A", 10, {0, 0, -10});
    VirtualCamera* b = Shot("B", 10, {10, 0, 0});
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), a);
    b->MoveToTopOfPrioritySubqueue();
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    // Disabled or inactive cameras never go live, whatever their priority.
    a->priority = 99;
    a->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    a->SetEnabled(true);
    a->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    // A destroyed live camera hands over to the next one.
    VirtualCamera* c = Shot("C", 1, {0, 5, -5});
    Destroy(b->gameObject());
    Frames(2);
    EXPECT_EQ(brain->activeVirtualCamera(), c);
}

TEST_F(CameraRigTest, OrbitRigTurnsAroundTheTargetWithTheInstalledAxisProvider) {
    brain->defaultBlend.time = 0.f;
    target->SetPosition({5, 0, 5});
    auto* v = GameObject::Create("Orbit")->AddComponent<VirtualCamera>();
    v->body = CameraBody::Orbit;
    v->bindingMode = CameraBindingMode::WorldSpace;
    v->follow = target;
    v->orbits.topRig = {4.f, 2.f};
    v->orbits.middleRig = {2.f, 5.f};
    v->orbits.bottomRig = {0.f, 3.f};
    v->orbits.xAxis.maxSpeed = 90.f;  // degrees per second
    v->orbits.yAxis.maxSpeed = 0.5f;

    std::map<std::string, float> axes;
    std::vector<std::string> asked;
    CameraAxisProvider::Set([&](const std::string& name) {
        asked.push_back(name);
        return axes[name];
    });
    Frames(1);
    // Heading 0, middle orbit: behind the target, 2 up, 5 back, looking at it.
    Vector3 p = CamPos();
    EXPECT_NEAR(Distance(p, Vector3(5, 2, 0)), 0.f, 1e-3f);
    EXPECT_NEAR(glm::dot(camera->transform()->forward(), glm::normalize(target->position() - p)), 1.f, 1e-4f);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Mouse X"), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Mouse Y"), asked.end());

    axes["Mouse X"] = 1.f;
    Frames(60);  // one second at full input: a quarter turn
    EXPECT_NEAR(v->orbits.xAxis.value, 90.f, 0.5f);
    p = CamPos();
    EXPECT_NEAR(p.x, 0.f, 0.05f);  // now on the target's -X side
    EXPECT_NEAR(p.z, 5.f, 0.05f);
    EXPECT_NEAR(p.y, 2.f, 1e-3f);

    axes["Mouse X"] = 0.f;
    axes["Mouse Y"] = 1.f;
    Frames(90);  // the Y axis climbs to the top orbit and stays there
    EXPECT_FLOAT_EQ(v->orbits.yAxis.value, 1.f);
    p = CamPos();
    EXPECT_NEAR(p.y, 4.f, 1e-3f);
    EXPECT_NEAR(glm::length(Vector2(p.x - 5.f, p.z - 5.f)), 2.f, 1e-3f);

    // Inverted input turns the other way; the heading wraps into -180..180.
    axes["Mouse Y"] = 0.f;
    axes["Mouse X"] = 1.f;
    v->orbits.xAxis.invertInput = true;
    Frames(180);
    EXPECT_NEAR(v->orbits.xAxis.value, -180.f, 1.f);
    Frames(60);
    EXPECT_NEAR(v->orbits.xAxis.value, 90.f, 1.f);

    // Without a provider the rig reads the named input axes.
    CameraAxisProvider::Clear();
    v->orbits.xAxis.invertInput = false;
    Input::SetAxis("Mouse X", -1.f);
    Frames(60);
    EXPECT_NEAR(v->orbits.xAxis.value, 0.f, 1.f);
    Input::SetAxis("Mouse X", 0.f);
}

TEST_F(CameraRigTest, FollowOffsetTurnsWithTheTargetAndTheOffsetExtensionAppliesAfterAiming) {
    brain->defaultBlend.time = 0.f;
    GameObject* head = GameObject::Create("Head", target->gameObject());
    head->transform()->SetLocalPosition({0, 1.5f, 0});
    auto* v = GameObject::Create("Follow")->AddComponent<VirtualCamera>();
    v->follow = target;
    v->lookAt = head->transform();
    v->followOffset = {0, 2, -6};
    target->SetPositionAndRotation({10, 0, 0}, Euler(0, 90, 0));  // facing +X
    Frames(1);
    Vector3 p = CamPos();
    EXPECT_NEAR(Distance(p, Vector3(4, 2, 0)), 0.f, 1e-3f);  // 6 behind along -X
    Vector3 aim = glm::normalize(head->transform()->position() - p);
    EXPECT_NEAR(glm::dot(camera->transform()->forward(), aim), 1.f, 1e-4f);

    // The extension moves the camera in its own axes after aiming: the view direction stays.
    v->cameraOffset = {1, 0, 0};
    Frames(1);
    EXPECT_NEAR(Distance(CamPos(), p + camera->transform()->right()), 0.f, 1e-3f);
    EXPECT_NEAR(glm::dot(camera->transform()->forward(), aim), 1.f, 1e-4f);

    // Damping lags behind a moving target, then catches up.
    v->cameraOffset = {0, 0, 0};
    v->positionDamping = 0.5f;
    target->SetPosition({20, 0, 0});
    Frames(1);
    EXPECT_LT(CamPos().x, 13.f);
    Frames(120);
    EXPECT_NEAR(CamPos().x, 14.f, 0.01f);
}

TEST_F(CameraRigTest, AnOverrideTakesTheCameraUntilReleased) {
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 0.5f};
    VirtualCamera* game = Shot("Gameplay", 20, {0, 0, -10});
    VirtualCamera* shot = Shot("CutShot", -1, {0, 10, 0});
    Frames(1);
    int id = brain->SetCameraOverride(0, shot, 0.f);
    EXPECT_GT(id, 0);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), shot);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Distance(CamPos(), Vector3(0, 10, 0)), 0.f, 1e-4f);
    brain->ReleaseCameraOverride(id);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), game);
    EXPECT_TRUE(brain->IsBlending());  // back with the default blend
    Frames(40);
    EXPECT_NEAR(Distance(CamPos(), Vector3(0, 0, -10)), 0.f, 1e-4f);
    brain->ReleaseCameraOverride(id);  // twice: nothing happens
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), game);
}

std::vector<Vector3> ShakeRun(CameraBrain* brain, CameraImpulseSource* source, int frames) {
    std::vector<Vector3> out;
    source->GenerateImpulse(2.f);
    for (int i = 0; i < frames; ++i) {
        Runtime::Get().Frame();
        out.push_back(brain->shakeOffset());
    }
    return out;
}

TEST_F(CameraRigTest, ImpulseShakeDecaysToNothingAndReplaysTheSame) {
    brain->defaultBlend.time = 0.f;
    Shot("A", 10, {0, 0, -10});
    auto* source = GameObject::Create("Blast")->AddComponent<CameraImpulseSource>();
    source->impulseDefinition.attackTime = 0.f;
    source->impulseDefinition.sustainTime = 0.2f;
    source->impulseDefinition.decayTime = 0.5f;
    Frames(1);
    source->GenerateImpulse(2.f);
    Frames(3);
    EXPECT_NEAR(CameraImpulseManager::GetIntensityAt(CamPos(), -1), 2.f, 1e-4f);  // full during sustain
    float maxShake = 0.f, last = 2.f;
    bool decreasing = true;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        float intensity = CameraImpulseManager::GetIntensityAt(CamPos(), -1);
        if (intensity > last + 1e-6f) decreasing = false;
        last = intensity;
        maxShake = std::max(maxShake, glm::length(brain->shakeOffset()));
        EXPECT_LE(glm::length(brain->shakeOffset()), 2.f + 1e-4f);
    }
    EXPECT_TRUE(decreasing);
    EXPECT_GT(maxShake, 0.05f);
    Frames(5);
    EXPECT_EQ(CameraImpulseManager::ActiveCount(), 0u);
    EXPECT_EQ(brain->shakeOffset(), Vec3::zero);
    EXPECT_NEAR(Distance(CamPos(), Vector3(0, 0, -10)), 0.f, 1e-5f);  // back exactly on the shot

    // Another channel is not heard; a source far away with a falloff is not either.
    brain->impulseChannelMask = 2;
    source->GenerateImpulse(2.f);
    Frames(5);
    EXPECT_EQ(brain->shakeOffset(), Vec3::zero);
    brain->impulseChannelMask = -1;
    Frames(60);
    source->impulseDefinition.impactRadius = 5.f;
    source->impulseDefinition.dissipationDistance = 20.f;
    source->GenerateImpulseAt({0, 0, 500}, {0, -2, 0});
    Frames(5);
    EXPECT_EQ(brain->shakeOffset(), Vec3::zero);
    EXPECT_EQ(CameraImpulseManager::ActiveCount(), 1u);
    source->GenerateImpulseAt({0, 0, -20}, {0, -2, 0});  // within reach, but faded
    Frames(5);
    EXPECT_GT(CameraImpulseManager::GetIntensityAt(CamPos(), -1), 0.f);
    EXPECT_LT(CameraImpulseManager::GetIntensityAt(CamPos(), -1), 2.f);

    // Same seed of the runtime, same shake.
    Runtime::Get().Reset();
    SetUp();
    Shot("A", 10, {0, 0, -10});
    auto* s1 = GameObject::Create("Blast")->AddComponent<CameraImpulseSource>();
    Frames(1);
    auto first = ShakeRun(brain, s1, 20);
    Runtime::Get().Reset();
    SetUp();
    Shot("A", 10, {0, 0, -10});
    auto* s2 = GameObject::Create("Blast")->AddComponent<CameraImpulseSource>();
    Frames(1);
    EXPECT_EQ(ShakeRun(brain, s2, 20), first);
}

}  // namespace
