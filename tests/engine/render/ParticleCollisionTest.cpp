#include "RenderFixture.hpp"

#include "engine/Layers.hpp"
#include "engine/Reflect.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/ParticleSystem.hpp"

using namespace engine;

namespace {

// Counts the collision reports an object gets and remembers who it met.
class HitCounter final : public Component {
    SKY_COMPONENT(HitCounter, Component)
public:
    int calls = 0;
    int events = 0;  // events the particle system reports for this object, read inside the hook
    Ref<GameObject> lastOther;
    Ref<ParticleSystem> system;
    void OnParticleCollision(GameObject* other) {
        ++calls;
        lastOther = other;
        std::vector<ParticleCollisionEvent> found;
        if (ParticleSystem* ps = system.get()) events += ps->GetCollisionEvents(gameObject(), found);
    }
};
SKY_DEFINE_COMPONENT(HitCounter) { r.Method("OnParticleCollision", &HitCounter::OnParticleCollision); }

class ParticleCollisionTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Layers::SetName(8, "Targets");
        Layers::SetName(9, "Glass");
        emitter = GameObject::Create("Flamethrower");
        ps = emitter->AddComponent<ParticleSystem>();
        ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->shape.shapeType = ParticleSystemShapeType::Point;
        ps->main.startSpeed = 20;
        ps->main.startLifetime = 3;
        ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
        ps->collision.enabled = true;
        ps->collision.collidesWith = Layers::Bit(8);
        emitterHits = emitter->AddComponent<HitCounter>();

        // The glass pane on the masked-out layer stands in front of the target.
        glass = Box("Glass", 9, {0, 0, 5});
        target = Box("Target", 8, {0, 0, 10});
        targetHits = target->AddComponent<HitCounter>();
        targetHits->system = ps;
        glassHits = glass->AddComponent<HitCounter>();
        glassHits->system = ps;
    }
    void TearDown() override {
        RenderTest::TearDown();
        Layers::Reset();
    }
    static GameObject* Box(const char* name, int layer, const Vector3& at) {
        GameObject* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>()->size = {4, 4, 1};
        return go;
    }
    GameObject* emitter = nullptr;
    GameObject* target = nullptr;
    GameObject* glass = nullptr;
    ParticleSystem* ps = nullptr;
    HitCounter* emitterHits = nullptr;
    HitCounter* targetHits = nullptr;
    HitCounter* glassHits = nullptr;
};

}  // namespace

TEST_F(ParticleCollisionTest, AStreamAtABoxReportsOnBothSidesAndSkipsMaskedLayers) {
    ps->emission.rateOverTime = 30;
    ps->Play();
    Frames(60);

    EXPECT_GT(targetHits->calls, 0);
    EXPECT_EQ(targetHits->lastOther.get(), emitter) << "the hit object hears about the particle system";
    EXPECT_EQ(emitterHits->calls, targetHits->calls);
    EXPECT_EQ(emitterHits->lastOther.get(), target) << "the particle system hears about the object";
    EXPECT_GE(targetHits->events, targetHits->calls) << "events for the object are readable inside the hook";
    EXPECT_EQ(glassHits->calls, 0) << "a masked-out layer is not hit";

    // Every particle died on the target: none got past it or lived out its life.
    std::vector<Particle> live(100);
    int n = ps->GetParticles(live);
    for (int i = 0; i < n; ++i) EXPECT_LT(live[static_cast<size_t>(i)].position.z, 9.5f);
    EXPECT_LE(n, 16) << "only the particles still in flight remain (about half a second of 30 a second)";

    // With the glass layer in the mask, the glass stops them first.
    ps->collision.collidesWith = Layers::Bit(8) | Layers::Bit(9);
    Frames(30);  // the particles already past the glass reach the target meanwhile
    int before = targetHits->calls;
    Frames(60);
    EXPECT_GT(glassHits->calls, 0);
    EXPECT_EQ(targetHits->calls, before) << "nothing gets through the glass any more";
}

TEST_F(ParticleCollisionTest, ParticlesBounceOffWhenTheyDoNotLoseTheirLife) {
    ps->collision.lifetimeLoss = 0;
    ps->collision.bounce = 1;
    ps->Emit(1);
    Frames(45);  // 0.75 s: 9.5 m to the target face, then back
    Particle p;
    ASSERT_EQ(ps->GetParticles(&p, 1), 1);
    EXPECT_LT(p.velocity.z, -19.f) << "reflected with its speed kept";
    EXPECT_LT(p.position.z, 9.5f);
    EXPECT_GT(targetHits->calls, 0);
}
