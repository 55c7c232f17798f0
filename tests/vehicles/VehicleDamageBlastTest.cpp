// A destroyed car's wreck from the game's own effect pool: it explodes where the car stood and
// damages and pushes what is near by its tag, never for the player; a recycled wreck starts
// over from its built pose and blasts once.
#include "population/NpcTestSupport.hpp"

#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/Time.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/BreakableObject.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/TransformStateReinitializerOnEnable.hpp"
#include "vehicles/VehicleExplosionForce.hpp"
#include "weapons/OstrevoObjectPool.hpp"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kCarWreck = 6;

class VehicleDamageBlastTest : public npc::NpcTest {
protected:
    void SetUp() override {
        NpcTest::SetUp();
        ASSERT_NE(Spawn("WeaponEffects", {0, -50, 0}), nullptr);
        pool = OstrevoObjectPool::Instance();
        chase = PoliceChaseController::Instance();
        ASSERT_NE(pool, nullptr);
    }
    // A light box on the ground with its own body and a health of 400.
    static GameObject* Target(const std::string& name, const std::string& tag, Vector3 at) {
        GameObject* box = Box(name, at + Vector3(0, 0.5f, 0), {1, 1, 1});
        box->tag = tag;
        box->AddComponent<engine::Rigidbody>()->mass = 1;
        auto* health = box->AddComponent<HealthSystem>();
        health->MaxHp = health->CurrentHp = 400;
        return box;
    }
    static VehicleScriptsContainer* Car(Vector3 at) {
        GameObject* car = Spawn("Car", at);
        return car ? car->GetComponent<VehicleScriptsContainer>() : nullptr;
    }
    // Game time, which the slow motion of a character's death stretches.
    static void GameSeconds(float s) {
        const float until = engine::Time::time() + s;
        for (int guard = 0; engine::Time::time() < until && guard < 100000; ++guard) Frames(1);
    }
    int WrecksOut() const {
        int n = 0;
        for (auto& copy : pool->objRegistry[kCarWreck].pooledObjs) n += copy && copy->activeSelf();
        return n;
    }
    OstrevoObjectPool* pool = nullptr;
    PoliceChaseController* chase = nullptr;
};

TEST_F(VehicleDamageBlastTest, ADestroyedCarsWreckExplodesAndStrikesWhatIsNearByItsTag) {
    VehicleScriptsContainer* car = Car({0, 0, 0});
    ASSERT_NE(car, nullptr);
    Seconds(1);  // settled on its wheels

    struct Row {
        const char* name;
        const char* tag;
        Vector3 at;
        int healthAfter;  // -1: not a box target
        bool pushed;
    };
    const Row rows[] = {
        {"EnemyBox", "Enemy", {0, 0, -3.5f}, 250, true},    // no brain: its own health loses the damage
        {"FarEnemyBox", "Enemy", {0, 0, -9}, 400, false},  // outside the 5 m
        {"PlainBox", "Untagged", {-3.5f, 0, 0}, 400, true},  // pushed, no damage
        {"PlayerBox", "Player", {3.5f, 0, 1.5f}, 400, true},  // the player only gets the push
        {"LoosePart", "Exploded", {-3.5f, 0, -1.5f}, 400, true},  // kinematic until the blast frees it
    };
    std::vector<GameObject*> boxes;
    for (const Row& row : rows) boxes.push_back(Target(row.name, row.tag, row.at));
    boxes.back()->GetComponent<engine::Rigidbody>()->isKinematic = true;
    std::vector<Vector3> before;
    GameObject* crate = Spawn("BreakableCrate", {-2.5f, 0, 2.5f});
    ASSERT_NE(crate, nullptr);
    crate->tag = "Drageable";
    VehicleScriptsContainer* neighbour = Car({0, 0, 5.5f});  // its body reaches into the radius
    ASSERT_NE(neighbour, nullptr);
    Frames(2);

    for (GameObject* box : boxes) before.push_back(box->transform()->position());
    const engine::Ref<VehicleScriptsContainer> carLeft = car;
    car->aIVehicleAdvanceController->Hit(80.f, true, nullptr, {0, 0, 0});
    GameSeconds(3.9f);
    EXPECT_EQ(WrecksOut(), 0) << "not before 4 s";
    const Vector3 carAt = car->transform()->position();
    GameSeconds(0.6f);
    ASSERT_EQ(WrecksOut(), 1);
    // A wrecked car nobody drives and no pool owns is taken away; its wreck stays.
    EXPECT_EQ(carLeft.get(), nullptr);
    car = nullptr;
    GameObject* wreck = nullptr;
    for (auto& copy : pool->objRegistry[kCarWreck].pooledObjs)
        if (copy && copy->activeSelf()) wreck = copy.get();
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->name.rfind("CarWreck", 0), 0u) << "the car wreck entry, not what sits at index 0";
    EXPECT_LT(glm::length(wreck->transform()->position() - carAt), 0.01f);
    EXPECT_EQ(Count("wreck exploded"), 1);

    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(boxes[i]->GetComponent<HealthSystem>()->CurrentHp, rows[i].healthAfter);
        const float moved = glm::length(boxes[i]->transform()->position() - before[i]);
        if (rows[i].pushed) {
            EXPECT_GT(moved, 0.02f);
        } else {
            EXPECT_LT(moved, 0.005f);
        }
    }
    EXPECT_GE(Count("prop broken"), 1) << "the crate broke";
    EXPECT_TRUE(neighbour->healthSystem->isDead()) << "150 per collider in the radius";
    EXPECT_EQ(chase->totalKills, 2) << "only the player's car counts; the blast credits nobody";

    // Its debris was thrown: the pieces are free bodies now.
    auto* blast = wreck->GetComponent<VehicleExplosionForce>();
    ASSERT_FALSE(blast->transformStateReinitializers.empty());
    for (auto& piece : blast->transformStateReinitializers) EXPECT_FALSE(piece->rigidbodyrigidbody->isKinematic);

    // The neighbour, dead from the blast, makes its own wreck 4 s later; still no credit.
    GameSeconds(4.2f);
    EXPECT_EQ(Count("wreck exploded"), 2);
    EXPECT_EQ(chase->totalKills, 2);
    // Each wreck goes back to the pool 5 s after its blast.
    GameSeconds(1.2f);
    EXPECT_FALSE(wreck->activeSelf());
    GameSeconds(4.2f);
    EXPECT_EQ(WrecksOut(), 0);
}

TEST_F(VehicleDamageBlastTest, ACharacterInTheRadiusTakesTheBlastThroughItsBrainUncredited) {
    GameObject* walker = Spawn("Pedestrian", {3, 0, 0});
    GameObject* farWalker = Spawn("Pedestrian", {12, 0, 0});
    ASSERT_NE(walker, nullptr);
    Frames(10);
    ASSERT_NE(pool->SpawnPooledObj(kCarWreck, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0), true), nullptr);
    GameSeconds(0.5f);
    EXPECT_TRUE(walker->GetComponent<HealthSystem>()->isDead());
    EXPECT_FALSE(farWalker->GetComponent<HealthSystem>()->isDead());
    EXPECT_EQ(chase->totalKills, 0) << "a wreck's blast credits nobody";
    EXPECT_EQ(Count("wreck struck"), 1);
}

TEST_F(VehicleDamageBlastTest, EveryVehicleTemplateNamesAWreckOfItsKind) {
    const struct {
        const char* vehicle;
        const char* wreck;
    } rows[] = {{"Car", "CarWreck"},         {"TrafficCar", "CarWreck"}, {"PoliceCar", "CarWreck"},
                {"TestCar", "CarWreck"},     {"Motorbike", "BikeWreck"}, {"Scooter", "BikeWreck"},
                {"Cycle", "BikeWreck"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.vehicle);
        GameObject* vehicle = Spawn(row.vehicle, {0, -40, 0});
        ASSERT_NE(vehicle, nullptr);
        auto* damage = vehicle->GetComponentInChildren<AIVehicleAdvanceController>(true);
        ASSERT_NE(damage, nullptr);
        const int index = damage->destroyedVehicleEffectNumber;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(pool->objRegistry.size()));
        EXPECT_EQ(pool->objRegistry[static_cast<size_t>(index)].prefabNameString, row.wreck);
        GameObject* wreck = pool->SpawnPooledObj(index, {0, -60, 0}, engine::Quaternion(1, 0, 0, 0), true);
        ASSERT_NE(wreck, nullptr) << "the wreck template loads";
        EXPECT_NE(wreck->GetComponent<VehicleExplosionForce>(), nullptr);
        wreck->SetActive(false);
        engine::Destroy(vehicle);
    }
}

TEST_F(VehicleDamageBlastTest, ARecycledWreckStartsOverFromItsBuiltPoseAndBlastsOnce) {
    GameObject* first = pool->SpawnPooledObj(kCarWreck, {10, 0, 10}, engine::Quaternion(1, 0, 0, 0), true);
    ASSERT_NE(first, nullptr);
    auto* blast = first->GetComponent<VehicleExplosionForce>();
    ASSERT_NE(blast, nullptr);
    TransformStateReinitializerOnEnable* piece = blast->transformStateReinitializers.front().get();
    const Vector3 built = piece->transform()->localPosition();
    EXPECT_TRUE(piece->rigidbodyrigidbody->isKinematic) << "physics off until the blast";
    Seconds(1);
    EXPECT_EQ(Count("wreck exploded"), 1);
    EXPECT_GT(glm::length(piece->transform()->localPosition() - built), 0.05f) << "thrown";
    // Thrown by the blast, not by the pool's move from far away to here.
    for (auto& p : blast->transformStateReinitializers) EXPECT_LT(glm::length(p->transform()->localPosition()), 8.f);

    // Its turn comes round again while it still burns: recycled, switched on twice in a frame.
    for (int i = 1; i < pool->objRegistry[kCarWreck].poolSize; ++i)
        pool->SpawnPooledObj(kCarWreck, {40.f * i, 0, 40}, engine::Quaternion(1, 0, 0, 0), true)->SetActive(false);
    GameObject* again = pool->SpawnPooledObj(kCarWreck, {-10, 0, -10}, engine::Quaternion(1, 0, 0, 0), true);
    ASSERT_EQ(again, first);
    EXPECT_FALSE(again->activeSelf()) << "the safety check hands it back inactive";
    again->SetActive(true);
    blast->OnEnable();
    EXPECT_LT(glm::length(piece->transform()->localPosition() - built), 1e-4f) << "back to its built pose";
    EXPECT_TRUE(piece->rigidbodyrigidbody->isKinematic);
    Seconds(1);
    EXPECT_EQ(Count("wreck exploded"), 2) << "one blast for the two switch-ons";
    // The earlier life's deactivation does not cut this one short.
    Seconds(3.5f);
    EXPECT_TRUE(again->activeSelf());
    Seconds(1);
    EXPECT_FALSE(again->activeSelf());
}

}  // namespace
