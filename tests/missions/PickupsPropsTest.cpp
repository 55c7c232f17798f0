// Pickups, street props and the blast on small scenes with real physics and a real camera: the
// amount each kind draws and gives, the half second before a pickup can be taken, the 20 s after
// which one that no camera sees goes (one in view stays), a crate burst and a plant knocked loose
// by a vehicle and back 20 s later, and the blast that names the player only when it is his.
#include "core/CoreTestSupport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "missions/DamageTextController.hpp"
#include "missions/DamageTextSingle.hpp"
#include "missions/EnvironmentalObjectDestroyer.hpp"
#include "missions/PickUpBase.hpp"
#include "missions/explosionForce.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIAdvanceController.hpp"

#include <functional>
#include <string>

namespace {

using engine::GameObject;
using engine::Vector3;

// The tests share one wallet, one floating text and a camera built in SetUp. Props and pick-ups
// are made by each test, time moves by stepping frames, and results are read from component state
// or from the engine report.
class PickupsPropsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Last and the event counts read the whole report, so events left from earlier would be
        // taken for this test's own.
        engine::Report::Clear();
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<Data_Container>();
        texts = managers->AddComponent<DamageTextController>();
        GameObject* floating = GameObject::Create("FloatingText");
        floating->AddComponent<engine::Text>();
        texts->damagedTexts.emplace_back(floating->AddComponent<DamageTextSingle>());
        floating->SetActive(false);
        GameObject* eye = GameObject::Create("MainCamera");
        eye->tag = "MainCamera";
        eye->AddComponent<engine::Camera>();  // at the origin, looking along +z
    }
    // The cube is a child made before the component is added, so a renderer is already there when
    // Kind starts. The cube is also what the camera can see of the pick-up.
    template <class Kind>
    Kind* MakePickUp(Vector3 at) {
        GameObject* p = GameObject::Create("PickUp");
        p->transform()->SetPosition(at);
        GameObject* mesh = GameObject::Create("Mesh", p);
        mesh->AddComponent<engine::MeshRenderer>()->primitive = engine::PrimitiveType::Cube;
        return p->AddComponent<Kind>();
    }
    // A step is 1/60 s. Adding 0.5 rounds to the nearest frame: 0.6 s gives 36.5, cut to 36, while
    // a float product just under a whole number would otherwise lose a frame.
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    // Walks the events in order and overwrites on each match, so the final match wins. With no
    // match the result is a null Json, and a comparison with a real value then fails.
    engine::Json Last(const std::string& what) const {
        engine::Json last;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == what) last = e["detail"];
        return last;
    }

    Data_Container* wallet = nullptr;
    DamageTextController* texts = nullptr;
};

TEST_F(PickupsPropsTest, EachKindShowsItsGreenTextAndGivesExactlyItsAmount) {
    // The loop below sees just PickUpBase, so collect must cast back to the same class that make
    // built in its row; a mismatch would be undefined behaviour. lo and hi are both allowed
    // values: cash may draw 100 or 499.
    struct Case {
        const char* label;
        std::function<PickUpBase*()> make;
        std::function<void(PickUpBase*)> collect;
        std::function<int()> gained;
        int lo, hi;
    } cases[] = {
        {"+ $", [&] { return MakePickUp<CashStackController>({0, 0, 10}); },
         [](PickUpBase* p) { static_cast<CashStackController*>(p)->PickUpCash(); }, [&] { return wallet->Coins(); }, 100, 499},
        {"+ Grenade ", [&] { return MakePickUp<GrenadePickUp>({0, 0, 10}); },
         [](PickUpBase* p) { static_cast<GrenadePickUp*>(p)->PickUpGrenade(); }, [] { return PlayerPrefsHandler::Grenades(); }, 1, 2},
        {"+ Med Kit", [&] { return MakePickUp<HealthPickUp>({0, 0, 10}); },
         [](PickUpBase* p) { static_cast<HealthPickUp*>(p)->PickUpHealth(); }, [] { return PlayerPrefsHandler::HealthKits(); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The amount is drawn anew for each pick-up, so several rounds sample the range. The check
        // of the gain is exact for whatever was drawn.
        for (int round = 0; round < 5; ++round) {
            PickUpBase* p = c.make();
            Seconds(0.6f);
            // Read before collecting, so the expected gain does not depend on what collecting does
            // to the pick-up.
            const int amount = p->pickUpCount;
            EXPECT_GE(amount, c.lo);
            EXPECT_LE(amount, c.hi);
            // Coins, grenades and kits pile up over the rounds, so the gain is measured as a
            // difference.
            const int before = c.gained();
            c.collect(p);
            EXPECT_EQ(c.gained(), before + amount);
            EXPECT_FALSE(p->gameObject()->activeSelf());
            const engine::Json shown = Last("floating text shown");
            // A draw of 250 coins must read "+ $250": the label carries its own spacing and the
            // number follows directly.
            EXPECT_EQ(shown["text"], c.label + std::to_string(amount));
            EXPECT_EQ(shown["color"], engine::Json::array({0, 1, 0, 1}));
            // The pick-up lies at y = 0, so the text stands half a unit above it.
            EXPECT_NEAR(shown["position"][1].get<double>(), 0.5, 1e-5);
            // There is a single floating text, so it is hidden again before the next round needs
            // it.
            texts->damagedTexts[0]->gameObject()->SetActive(false);
        }
    }
    // Ammunition keeps the scene's amount.
    auto* ammo = MakePickUp<AmmoPickableHandler>({0, 0, 10});
    ammo->bulletsType = BulletType::_9mm;
    ammo->pickUpCount = 30;
    Seconds(0.6f);
    const int before = PlayerPrefsHandler::GetBackUpBullets(BulletType::_9mm);
    ammo->PickUpAmmo();
    EXPECT_EQ(PlayerPrefsHandler::GetBackUpBullets(BulletType::_9mm), before + 30);
    EXPECT_EQ(Last("floating text shown")["text"], "+ Ammo 30");
}

// At 60 frames a second the first try comes at frame 24 and the second at frame 30, so exactly
// half a second is already enough.
TEST_F(PickupsPropsTest, APickUpWaitsHalfASecondAndAReusedOneStartsAfresh) {
    auto* cash = MakePickUp<CashStackController>({0, 0, 10});
    wallet->SetCoins(0);
    Frames(24);  // 0.4 s
    cash->PickUpCash();
    EXPECT_EQ(wallet->Coins(), 0) << "ignored, not queued";
    EXPECT_TRUE(cash->gameObject()->activeSelf());
    Frames(6);  // 0.5 s
    cash->PickUpCash();
    // The wallet started at 0, so this equality also shows that the early try paid nothing later
    // on.
    EXPECT_EQ(wallet->Coins(), cash->pickUpCount);
    EXPECT_FALSE(cash->gameObject()->activeSelf());
    // Handed out again by the pool: age 0, fresh again.
    cash->gameObject()->SetActive(true);
    // No frame has run since the activation, so the reset has to happen in the activation itself
    // and not in a later update.
    EXPECT_EQ(cash->lifeTime, 0.f);
    EXPECT_FALSE(cash->IsCollectable());
}

// The checks close in on the limit: 1194 frames (19.9 s) is too early, 1206 frames (20.1 s) is
// past it.
TEST_F(PickupsPropsTest, AnUnseenPickUpGoesAfterTwentySecondsOneInViewStays) {
    auto* seen = MakePickUp<CashStackController>({0, 0, 10});
    auto* unseen = MakePickUp<CashStackController>({0, 0, -10});  // behind the camera
    auto* bare = MakePickUp<CashStackController>({0, 0, -12});
    // It is behind the camera like the unseen one, so the missing renderer is what sets the two
    // apart.
    bare->meshRenderer = nullptr;
    Seconds(19.9f);
    EXPECT_TRUE(unseen->gameObject()->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(unseen->gameObject()->activeSelf());
    Seconds(40.f);
    EXPECT_TRUE(seen->gameObject()->activeSelf()) << "in view for a minute";
    EXPECT_TRUE(bare->gameObject()->activeSelf()) << "nothing to see it by: it never expires";
    // Its age is already over a minute, so leaving the view is enough and no new 20 s begin.
    seen->transform()->SetPosition({0, 0, -10});
    Frames(2);
    EXPECT_FALSE(seen->gameObject()->activeSelf()) << "gone once out of view";
}

TEST_F(PickupsPropsTest, ThePickButtonShowsWhileItsObjectIsActive) {
    auto* ui = GameObject::Find("Managers")->AddComponent<UIObjectsContainer>();
    GameObject* button = GameObject::Create("PickUpButton");
    button->SetActive(false);
    ui->pickUpButton = button;
    GameObject* spot = GameObject::Create("PickSpot");
    spot->SetActive(false);
    // Added while the spot is inactive, so the first activation is the one made in the loop.
    spot->AddComponent<EnablePickButtonOnEnable>();
    for (bool on : {true, false, true}) {
        spot->SetActive(on);
        EXPECT_EQ(button->activeSelf(), on);
    }
    // Without the HUD registry nothing breaks.
    engine::Destroy(ui);
    // Lets the destruction take effect before the spot is switched off. The loop left the button
    // shown, and with no registry to reach it through, it stays so.
    Frames(1);
    spot->SetActive(false);
    EXPECT_TRUE(button->activeSelf());
}

// ---------------------------------------------------------------- props

class PropsTest : public PickupsPropsTest {
protected:
    // A vehicle body on the given layer, driven through the prop by moving it.
    GameObject* MakeCar(const char* layer, Vector3 at) {
        GameObject* car = GameObject::Create("Car");
        car->layer = engine::Layers::NameToLayer(layer);
        car->transform()->SetPosition(at);
        auto* body = car->AddComponent<engine::Rigidbody>();
        // Kinematic, so the body goes where MovePosition sends it and is not pushed about by
        // forces or gravity.
        body->isKinematic = true;
        car->AddComponent<engine::BoxCollider>()->size = {1.8f, 1.2f, 4.f};
        return car;
    }
    EnvironmentalObjectDestroyer* MakeProp(ObjectType kind, Vector3 at) {
        GameObject* p = GameObject::Create("Prop");
        p->transform()->SetPosition(at);
        auto* trigger = p->AddComponent<engine::BoxCollider>();
        // A trigger reports the overlap without acting as a solid obstacle.
        trigger->isTrigger = true;
        GameObject* mesh = GameObject::Create("Mesh", p);
        mesh->AddComponent<engine::MeshRenderer>();
        auto* prop = p->AddComponent<EnvironmentalObjectDestroyer>();
        prop->objectType = kind;
        return prop;
    }
    // The body is sent to the target in one move. The two frames let physics carry it out and the
    // prop react before the caller checks anything.
    static void Drive(GameObject* car, Vector3 to) {
        car->GetComponent<engine::Rigidbody>()->MovePosition(to);
        Frames(2);
    }
};

TEST_F(PropsTest, ACrateBurstsUnderAVehicleAndIsWholeTwentySecondsLater) {
    EnvironmentalObjectDestroyer* crate = MakeProp(ObjectType::WoodenBox, {0, 0, 10});
    crate->woodenPieceToInstantiate = engine::TemplateRef{"TestPieces"};
    GameObject* car = MakeCar("Vehicle", {0, 0, 0});
    Frames(1);
    Drive(car, {0, 0, 10});
    EXPECT_TRUE(crate->isCollided);
    EXPECT_FALSE(crate->_meshRenderer[0]->enabled());
    EXPECT_FALSE(crate->GetComponent<engine::BoxCollider>()->enabled()) << "its own trigger too";
    ASSERT_TRUE(crate->woodenPiecesInstantiated);
    // A Ref turns false once its object is destroyed, which the last check relies on; a raw
    // pointer would dangle.
    const engine::Ref<GameObject> pieces = crate->woodenPiecesInstantiated;
    // The car is 4 long, so at z = 20 it covers 18 to 22 and is clear of the crate when that comes
    // back at z = 10.
    Drive(car, {0, 0, 20});
    // With the frames spent in Drive, at most 1192 have passed since the hit, under the 1200 that
    // make 20 s. The next 18 bring it to about 1210.
    Seconds(19.8f);
    EXPECT_TRUE(crate->isCollided);
    Seconds(0.3f);
    EXPECT_FALSE(crate->isCollided);
    EXPECT_TRUE(crate->_meshRenderer[0]->enabled());
    EXPECT_TRUE(crate->GetComponent<engine::BoxCollider>()->enabled());
    Frames(1);
    EXPECT_FALSE(pieces) << "the pieces are gone";
}

TEST_F(PropsTest, ALoosePlantTakesAnotherVehicleButNotAFrontCollider) {
    EnvironmentalObjectDestroyer* plant = MakeProp(ObjectType::Plant, {0, 0, 10});
    GameObject* car = MakeCar("Vehicle", {0, 0, 0});
    GameObject* front = MakeCar("VehicleFrontCollider", {30, 0, 0});
    Frames(1);
    Drive(car, {0, 0, 10});
    ASSERT_TRUE(plant->isCollided);
    ASSERT_TRUE(plant->rb);
    EXPECT_FALSE(plant->rb->isKinematic);
    // The loose plant is a dynamic body now and this scene has no ground. Without this it would
    // fall for the ten seconds before it is hit again.
    plant->rb->useGravity = false;
    Drive(car, {0, 0, 40});
    Seconds(10.f);
    auto brokenCount = [] {
        const engine::Json report = engine::Report::Build();
        int n = 0;
        for (const auto& e : report["events"]) n += e["what"] == "prop broken";
        return n;
    };
    const int broken = brokenCount();
    // The position is read afresh, because a loose plant may have moved since the first hit.
    Drive(front, plant->transform()->position());
    Drive(front, {30, 0, 0});
    EXPECT_EQ(brokenCount(), broken) << "a front collider leaves a loose plant alone";
    Drive(car, plant->transform()->position());  // knocked again: a new 20 s
    Drive(car, {0, 0, 40});
    // About 25 s after the first hit but 15 s after the second, so a surviving first reset would
    // show here. Six seconds more pass the second one's 20 s.
    Seconds(15.f);
    EXPECT_TRUE(plant->isCollided) << "the first reset was replaced by the second";
    Seconds(6.f);
    EXPECT_FALSE(plant->isCollided);
    EXPECT_TRUE(plant->rb->isKinematic);
    EXPECT_NEAR(engine::Distance(plant->transform()->position(), {0, 0, 10}), 0.f, 1e-4f);
}

// ---------------------------------------------------------------- the blast

TEST_F(PickupsPropsTest, TheBlastNamesThePlayerOnlyWhenItIsHis) {
    GameObject* p = GameObject::Create("Player");
    p->tag = "Player";
    p->AddComponent<PlayerCharacterScriptsContainer>();
    p->transform()->SetPosition({100, 0, 0});
    for (bool his : {false, true}) {
        SCOPED_TRACE(his);
        GameObject* enemy = GameObject::Create("Enemy");
        enemy->tag = "Enemy";
        auto* health = enemy->AddComponent<HealthSystem>();
        health->MaxHp = health->CurrentHp = 100;
        enemy->AddComponent<engine::Rigidbody>()->isKinematic = true;
        enemy->AddComponent<engine::BoxCollider>();
        enemy->transform()->SetPosition({1, 0, 0});
        // Starts as the wrong answer, so the check passes just when the listener really ran and
        // brought the right value.
        bool byPlayer = !his;
        health->onDeath.AddListener([&](bool caused) { byPlayer = caused; });
        Frames(1);
        GameObject* blast = GameObject::Create("Blast");
        auto* force = blast->AddComponent<explosionForce>();
        force->isExplosionFromPlayer = his;
        // 150 against 100 health leaves a margin for one blast to kill. Both settings are made
        // before a frame runs, so the blast goes off with them.
        force->damageObject.SetDamage(150);
        Frames(2);
        EXPECT_TRUE(health->isDead());
        EXPECT_EQ(byPlayer, his);
        EXPECT_EQ(Last("blast hit")["byPlayer"], his);
        // The listener holds a reference to this round's byPlayer, so the enemy must be gone
        // before that variable is. It also keeps the next blast from finding two enemies.
        engine::Destroy(enemy);
        Frames(1);
    }
}

}  // namespace
