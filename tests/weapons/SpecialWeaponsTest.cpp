// The special weapons of the rack in the shooting range: the flamethrower burns frame by
// frame, the molotov's bottle and the remote bomb burst into blasts that hurt by tag, and the
// rocket launcher's missile locks on, homes in and bursts.
#include "WeaponsTestSupport.hpp"

#include "engine/Assets.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "weapons/RPG.hpp"
#include "weapons/flamethrower.hpp"
#include "weapons/molotov.hpp"
#include "weapons/remoter.hpp"
#include "weapons/Drakmor/WeaponLauncher.hpp"

namespace {

class SpecialWeaponsTest : public WeaponsTest {
protected:
    template <class Gun>
    Gun* Hold(int id, float settle = 3.f) {
        // The base class name is required: an unqualified call would find this same template again
        // and recurse without end. The wrapper exists to give these guns a default settling time
        // of 3 s.
        return WeaponsTest::Hold<Gun>(id, settle);
    }
    // A practice enemy (it takes blows and flames through its dummy) on the range's line of fire.
    // In front of the gun in the right hand (0.8 m right of the player).
    static engine::GameObject* Dummy(float z) {
        return engine::Assets::Instantiate("TestEnemy", {0.8f, 0, z}, engine::Quaternion(1, 0, 0, 0));
    }
    // bulletsArrays is indexed by the integer value of the bullet type, so the tests reach a count
    // through this cast.
    static int Slot(BulletType t) { return static_cast<int>(t); }
    // Selects by target name because one blast can strike several objects. Events accumulate until
    // Report::Clear, so a test that wants only its own blast clears the report first.
    static std::vector<engine::Json> BlastHitsOn(const std::string& name) {
        std::vector<engine::Json> out;
        for (const auto& e : Events("blast hit"))
            if (e["detail"]["target"]["name"] == name) out.push_back(e);
        return out;
    }
};

TEST_F(SpecialWeaponsTest, TheFlamethrowerSpendsOneUnitInEveryFrameOfSprayingAndBurnsWhatItStrikes) {
    auto* gun = Hold<flamethrower>(26);
    ASSERT_NE(gun, nullptr);
    engine::GameObject* dummy = Dummy(3.f);
    ASSERT_EQ(gun->tempAmmo(), 100);
    // The stored count includes what is in the clip, so spraying lowers both numbers together: 30
    // frames take the clip from 100 to 70 and the count down by the same 30.
    const int count = Counts()->currentBullets();
    auto* jet = gun->flames->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(jet, nullptr);
    engine::Input::SetButton("Fire", true);
    Frames(30);
    EXPECT_EQ(gun->tempAmmo(), 70);
    EXPECT_EQ(Counts()->currentBullets(), count - 30);
    EXPECT_FLOAT_EQ(jet->emission.rateOverTime, 50.f);
    EXPECT_TRUE(gun->fireAudioSource->isPlaying());
    engine::Input::SetButton("Fire", false);
    // The frame of the release must already stop the jet and the sound, and it must not spend a
    // unit: the clip is still at 70 afterwards.
    Frames(1);
    EXPECT_FLOAT_EQ(jet->emission.rateOverTime, 0.f) << "released: the jets stop in the same frame";
    EXPECT_FALSE(gun->fireAudioSource->isPlaying());
    EXPECT_EQ(gun->tempAmmo(), 70);
    int burns = 0;
    for (const auto& e : Events("flame hit"))
        if (e["detail"]["target"]["name"] == dummy->name) ++burns;
    EXPECT_GT(burns, 0);
    // The flame hits above are what the gun reports; this event shows that the dummy took the blow
    // as well.
    EXPECT_FALSE(Events("dummy hit").empty());
}

TEST_F(SpecialWeaponsTest, TheFlamethrowerReloadsWhatTheCountHoldsAndOnlyClicksWhenDry) {
    auto* gun = Hold<flamethrower>(26);
    ASSERT_NE(gun, nullptr);
    // Only 40 units are left, fewer than the 100 of a full clip, so the reload must load what
    // there is and no more.
    Counts()->bulletsArrays[Slot(BulletType::_FlameThrower)] = 40;
    gun->_tempAmmo = 0;
    Frames(1);  // the empty clip reloads (2 s)
    ASSERT_TRUE(gun->isreloading);
    // The refill comes halfway through the 2 s reload. The checks at about 0.95 s and 1.05 s after
    // its start bracket that moment.
    Seconds(0.95f);
    EXPECT_EQ(gun->tempAmmo(), 0);
    Seconds(0.1f);
    EXPECT_EQ(gun->tempAmmo(), 40);
    // This wait carries the gun past the end of the reload, so the dry case below starts from a
    // gun that is no longer reloading.
    Seconds(1.f);
    Counts()->bulletsArrays[Slot(BulletType::_FlameThrower)] = 0;
    gun->_tempAmmo = 0;
    // With both the clip and the count at zero there is nothing to reload from: Fire must neither
    // spray nor push the clip below zero, and only the click sounds.
    engine::Input::SetButton("Fire", true);
    Frames(10);
    EXPECT_EQ(gun->tempAmmo(), 0);
    EXPECT_FALSE(gun->spraying());
    EXPECT_TRUE(gun->myAudioSource->isPlaying()) << "the click";
}

TEST_F(SpecialWeaponsTest, AMolotovBottleIsReleasedAtTwoThirdsOfTheThrowAndBurstsIntoAFireBlast) {
    auto* gun = Hold<molotov>(27);
    ASSERT_NE(gun, nullptr);
    engine::GameObject* dummy = Dummy(3.f);
    const int bottles = Counts()->currentBullets();
    // Drops what was reported while the gun was being readied, so the exact event counts below
    // belong to this one throw.
    engine::Report::Clear();
    const float start = engine::Time::time();
    engine::Input::SetButton("Fire", true);
    // Fire is down for a single frame, which is enough to start the throw; the rest runs without
    // the button.
    Frames(1);
    engine::Input::SetButton("Fire", false);
    EXPECT_TRUE(gun->lighterparticles->gameObject()->activeSelf());
    Seconds(1.2f);
    const auto thrown = Events("bottle thrown");
    ASSERT_EQ(thrown.size(), 1u);
    // The start time is taken before the frame of the press. Two thirds of a throw of about 0.96 s
    // gives 0.64 s, and the tolerance covers a few frames.
    EXPECT_NEAR(thrown[0]["time"].get<double>() - start, 0.64, 0.04);
    EXPECT_EQ(Counts()->currentBullets(), bottles - 1);
    // Leaves time for the flight, the burst and the blast, and for the next bottle to come into
    // the hand.
    Seconds(2.f);
    ASSERT_EQ(Events("bottle burst").size(), 1u);
    ASSERT_EQ(Events("blast exploded").size(), 1u);
    ASSERT_FALSE(BlastHitsOn(dummy->name).empty());
    EXPECT_LT(dummy->GetComponent<HealthSystem>()->CurrentHp, 30);
    EXPECT_EQ(gun->tempAmmo(), 1) << "the next bottle is in the hand";
}

TEST_F(SpecialWeaponsTest, TheLastBottleLeavesTheMolotovSilentUntilItIsShownAgain) {
    auto* gun = Hold<molotov>(27);
    ASSERT_NE(gun, nullptr);
    Counts()->bulletsArrays[Slot(BulletType::_MoloTV)] = 1;
    gun->_tempAmmo = 1;
    // Called directly instead of through the input, with the clip and the count both at 1, so this
    // throw uses up the last bottle.
    gun->fire();
    Seconds(1.2f);
    EXPECT_FALSE(gun->canfire);
    // Raising the count behind the gun's back is not enough: canfire stays false through the
    // following second and returns only with doNormal().
    Counts()->bulletsArrays[Slot(BulletType::_MoloTV)] = 3;
    Seconds(1.f);
    EXPECT_FALSE(gun->canfire) << "bottles that arrive wait for the next set-up";
    gun->doNormal();
    EXPECT_TRUE(gun->canfire);
}

// One press places one bomb however long Fire is held; the bomb is armed a whole place clip
// later, and the next press detonates it 0.8 s later.
TEST_F(SpecialWeaponsTest, ARemoteBombIsPlacedOnAPressArmedAfterItsClipAndBurstsAfterItsFuse) {
    auto* gun = Hold<remoter>(28);
    ASSERT_NE(gun, nullptr);
    engine::GameObject* dummy = Dummy(3.f);
    const int bombs = Counts()->currentBullets();
    engine::Report::Clear();
    engine::Input::SetButton("Fire", true);
    Seconds(0.4f);
    engine::Input::SetButton("Fire", false);
    EXPECT_EQ(Counts()->currentBullets(), bombs - 1) << "a held press places one bomb";
    // About 0.6 s after the press the bomb is already in the world, yet bombready is still false
    // because the place clip has not ended.
    Seconds(0.2f);
    ASSERT_EQ(Events("bomb placed").size(), 1u);
    EXPECT_FALSE(gun->bombready);
    engine::Input::PressButton("Fire");  // before the end of the place clip: no detonation
    Frames(2);
    EXPECT_TRUE(Events("bomb detonated").empty());
    // Brings the time since the first press to a little over 1.1 s, past the end of the clip, so
    // the next press detonates.
    Seconds(0.5f);
    EXPECT_TRUE(gun->bombready);
    engine::Input::PressButton("Fire");
    Frames(1);
    ASSERT_EQ(Events("bomb detonated").size(), 1u);
    // Read right after the frame that reported the detonation, so the difference below measures
    // the 0.8 s fuse alone.
    const float ordered = engine::Time::time();
    Seconds(1.f);
    const auto burst = Events("bomb burst");
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_NEAR(burst[0]["time"].get<double>() - ordered, 0.8, 0.03);
    EXPECT_FALSE(BlastHitsOn(dummy->name).empty());
    EXPECT_LT(dummy->GetComponent<HealthSystem>()->CurrentHp, 30);
}

TEST_F(SpecialWeaponsTest, ABombSticksToAWallWithinTwoUnitsAndDropsOtherwise) {
    struct Case {
        float distance;
        bool stuck;
    } cases[] = {{1.5f, true}, {2.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The framework prepares the fixture once per test, so each case rebuilds the range by
        // hand; otherwise the wall and bomb of the first case would still stand in the second.
        TearDown();
        SetUp();
        auto* gun = Hold<remoter>(28);
        ASSERT_NE(gun, nullptr);
        engine::Vector3 forward = engine::Camera::main()->transform()->forward();
        // The wall is 0.1 thick, so its centre is moved back by half of that: for a distance of
        // 1.5 the centre lies at 1.55 and the near face at exactly 1.5.
        const engine::Vector3 at = gun->transform()->position() + forward * (c.distance + 0.05f);
        engine::GameObject* wall = engine::GameObject::Create("Wall");
        wall->transform()->SetPosition(at);
        wall->transform()->SetRotation(engine::LookRotation(forward));
        wall->AddComponent<engine::BoxCollider>()->size = {4, 4, 0.1f};
        engine::Report::Clear();
        gun->placebomb();
        Seconds(0.6f);
        const auto placed = Events("bomb placed");
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0]["detail"]["stuck"], c.stuck);
        engine::Transform* bomb = gun->bombInstance.get();
        ASSERT_NE(bomb, nullptr);
        // A stuck bomb has no rigid body and hangs on the wall as its child; a dropped one needs
        // the body to fall.
        EXPECT_EQ(bomb->GetComponent<engine::Rigidbody>() == nullptr, c.stuck);
        if (c.stuck) {
            EXPECT_EQ(bomb->parent(), wall->transform());
            EXPECT_GT(glm::dot(bomb->forward(), -forward), 0.99f) << "its forward points out of the wall";
            // Moving only the wall shows that the bomb follows through its parent. The tolerance
            // of 0.3 allows for a bomb that sits a little off the wall's centre.
            wall->transform()->SetPosition(at + engine::Vector3(1, 0, 0));
            EXPECT_NEAR(bomb->position().x - at.x, 1.f, 0.3f) << "it moves with the wall";
        }
    }
}

TEST_F(SpecialWeaponsTest, TheRocketLeavesEightTenthsOfASecondAfterThePressLocksOnAndHitsTheEnemy) {
    auto* gun = Hold<RPG>(30);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->tempAmmo(), 1);
    Drakmor::WeaponLauncher* launcher = gun->weaponLauncher();
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(launcher->InfinityAmmo) << "the launcher's shots are the RPG's count";
    HealthSystem* enemy = EnemyHealth();
    const int before = enemy->CurrentHp;
    const int rockets = Counts()->currentBullets();
    // Aim stays held through the launch, and the half second lets the lock form before the press.
    engine::Input::SetButton("Aim", true);
    Seconds(0.5f);  // the launcher locks on to the enemy in front
    engine::Report::Clear();
    engine::Input::PressButton("Fire");
    Frames(1);
    EXPECT_TRUE(gun->isShooting);
    // The rocket is paid for now although the missile leaves 0.8 s later, so the count falls
    // before any launch event exists.
    EXPECT_EQ(Counts()->currentBullets(), rockets - 1) << "paid at the press";
    const float pressed = engine::Time::time();
    Seconds(1.f);
    const auto launched = Events("missile launched");
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_NEAR(launched[0]["time"].get<double>() - pressed, 0.8, 0.03);
    EXPECT_EQ(launched[0]["detail"]["target"]["name"], "TargetEnemy") << "locked on at the release";
    EXPECT_TRUE(gun->isreloading) << "the empty launcher reloads at the release";
    Seconds(2.f);
    ASSERT_EQ(Events("missile burst").size(), 1u);
    EXPECT_FALSE(BlastHitsOn("TargetEnemy").empty());
    EXPECT_EQ(enemy->CurrentHp, before - 100);
}

TEST_F(SpecialWeaponsTest, PuttingTheLauncherAwayMidLaunchNeitherReleasesNorLocksIt) {
    auto* gun = Hold<RPG>(30);
    ASSERT_NE(gun, nullptr);
    gun->fire();
    ASSERT_TRUE(gun->isShooting);
    // The gun is switched off inside the 0.8 s before the release. The full second that follows
    // would be long enough for the missile to leave if the launch were still running.
    gun->gameObject()->SetActive(false);
    engine::Report::Clear();
    Seconds(1.f);
    EXPECT_TRUE(Events("missile launched").empty());
    gun->gameObject()->SetActive(true);
    EXPECT_FALSE(gun->isShooting) << "the launch state resets on enable";
    // The interrupted shot left the launcher empty. Once enabled again it must reload within this
    // wait, or it would stay unusable.
    Seconds(2.f);
    EXPECT_EQ(gun->tempAmmo(), 1) << "the empty launcher reloads again";
}

}  // namespace
