// The player's ragdoll on a real Bullet ground: limp, thrown out of a car, awake again where it
// lay (the radio keeping its song and going quiet), and a death that keeps the ragdoll down.
#include "OnFootTestSupport.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerRagdollController.hpp"
#include "vehicles/SongsController.hpp"

namespace {

class PlayerRagdollTest : public onfoot::OnFootTest {
protected:
    PlayerRagdollController* Ragdoll() const { return registry->playerRagdollController.get(); }
    engine::Vector3 Pelvis() const { return Ragdoll()->pelvis->transform()->position(); }
    // A car body floating behind the player, moving at `velocity`.
    engine::Rigidbody* Car(engine::Vector3 velocity) {
        engine::GameObject* car = Box("Car", {-6, 1, 0}, {1.8f, 1.4f, 4});
        car->tag = "Vehicle";
        car->AddComponent<VehicleScriptsContainer>();
        auto* body = car->AddComponent<engine::Rigidbody>();
        body->mass = 1200;
        body->useGravity = false;
        body->SetVelocity(velocity);
        return body;
    }
};

TEST_F(PlayerRagdollTest, LimpBodyFallsWhileTheCharacterStaysPut) {
    SpawnPlayer({0, 3, 0});
    const engine::Vector3 start = Pelvis();
    Ragdoll()->EnableRagdoll();
    EXPECT_TRUE(Ragdoll()->ragdollInProgress);
    EXPECT_EQ(State(), UNITSTATE::Ragdoll);
    EXPECT_TRUE(Body()->isKinematic);
    EXPECT_FALSE(registry->capsuleCollider->enabled());
    EXPECT_FALSE(registry->animator->enabled());
    Seconds(1.5f);
    EXPECT_LT(Pelvis().y, 0.6f);
    EXPECT_NEAR(Position().y, start.y, 1e-3f);
}

TEST_F(PlayerRagdollTest, ThrowPushesThePelvisByTheVehiclesSpeed) {
    struct Case {
        VehicleType type;
        engine::Vector3 vehicle;
        engine::Vector3 pelvis;
    } cases[] = {
        {VehicleType::FourWheeler, {4, 0, -2}, {20, 1, -10}},
        {VehicleType::TwoWheeler, {1, 3, 2}, {5, 1, 10}},
        {VehicleType::Helicopter, {-2, 0, 0}, {-10, 1, 0}},
        {VehicleType::FourWheeler, {0, 0, 0}, {0, 1, 0}},  // standing still: only the lift
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        engine::Runtime::Get().Reset();
        SetUp();
        SpawnPlayer({0, 0, 0});
        Ragdoll()->EnableRagdoll(c.type, Car(c.vehicle));
        EXPECT_TRUE(Ragdoll()->updateVelocity);
        const engine::Vector3 v = Ragdoll()->fixedVelocity;
        EXPECT_NEAR(v.x, c.pelvis.x, 1e-3f);
        EXPECT_NEAR(v.y, c.pelvis.y, 1e-3f);
        EXPECT_NEAR(v.z, c.pelvis.z, 1e-3f);
        EXPECT_TRUE(Ragdoll()->IsInvoking("DisableRagdoll"));
    }
}

TEST_F(PlayerRagdollTest, WakesWhereThePelvisLayAfterThreeSeconds) {
    SpawnPlayer({0, 0, 0});
    Ragdoll()->EnableRagdoll(VehicleType::FourWheeler, Car({3, 0, 0}));
    Frames(10);
    EXPECT_TRUE(Ragdoll()->ragdollInProgress);
    // Game time runs slowly at first (the slow motion); 3 s of it pass eventually.
    ASSERT_TRUE(Until([&] { return !Ragdoll()->ragdollInProgress; }, 12.f));
    EXPECT_GT(Position().x, 0.5f);  // thrown along the car's way, stood up there
    EXPECT_FALSE(Body()->isKinematic);
    EXPECT_TRUE(registry->capsuleCollider->enabled());
    EXPECT_TRUE(registry->animator->enabled());
    EXPECT_EQ(Ragdoll()->pelvis->transform()->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_TRUE(Ragdoll()->pelvis->isKinematic);
    // The wake-up animation hands control back when it ends.
    EXPECT_EQ(State(), UNITSTATE::Ragdoll);
    EXPECT_TRUE(Until([&] { return State() == UNITSTATE::IDLE; }, 3.f));
}

// On foot again, the radio keeps its song for the next drive and goes quiet.
TEST_F(PlayerRagdollTest, GettingUpKeepsTheRadiosSongAndPausesIt) {
    SpawnPlayer({0, 0, 0});
    auto* radio = engine::Runtime::Get().CreateObject("Radio")->AddComponent<SongsController>();
    radio->songsAudioClips = {engine::AudioClip::Create("First", 30.f), engine::AudioClip::Create("Second", 30.f)};
    radio->currentSongIndex = 1;
    Frames(1);  // the radio starts off
    radio->PlaySong();
    ASSERT_TRUE(radio->isRadioActive);
    PlayerPrefsHandler::SetCurrentSongIndex(0);
    Ragdoll()->EnableRagdoll(VehicleType::FourWheeler, Car({2, 0, 0}));
    Frames(10);
    EXPECT_TRUE(radio->isRadioActive) << "still playing while the player lies there";
    ASSERT_TRUE(Until([&] { return !Ragdoll()->ragdollInProgress; }, 12.f));
    EXPECT_FALSE(radio->isRadioActive);
    EXPECT_EQ(PlayerPrefsHandler::CurrentSongIndex(), 1);
}

// The pending wake-up must not raise a player who died in the meantime.
TEST_F(PlayerRagdollTest, ADeathCancelsThePendingWakeUp) {
    SpawnPlayer({0, 0, 0});
    Ragdoll()->EnableRagdoll(VehicleType::FourWheeler, Car({0, 0, 0}));
    ASSERT_TRUE(Ragdoll()->IsInvoking("DisableRagdoll"));
    Health()->SubstractHealth(1000, false);
    EXPECT_FALSE(Ragdoll()->IsInvoking("DisableRagdoll"));
    Seconds(10.f);
    EXPECT_TRUE(Ragdoll()->ragdollInProgress);
    EXPECT_EQ(State(), UNITSTATE::Ragdoll);
}

}  // namespace
