// A frame of the city's full population at each device tier's caps: pedestrians, unarmed and
// armed gangsters within their shares, traffic cars, and the police of five stars (3 cars,
// 5 officers), placed by the spawner's own placements on the generated city's walkway and lane
// nodes around the player, against raw Bullet stepping the same bodies (capsules walked by
// velocity, raycast cars driven by force) in the same static city, in one run.
// Printed per tier: ours and raw per frame in frames of a reference world timed beside them, then
// in milliseconds, the ratio, and the frame cost's slope against the population (neighbouring
// tiers, the two halves, a least-squares line). Run: bench_population [rounds, 5]. The same
// frames counted in instructions, whatever else the machine does: bench/population-instructions.sh.
#include "RawBullet.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/settings/HardCoreSystemSettingsController.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "player/EnemyManager.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIContoller.hpp"
#include "population/CreateAI.hpp"
#include "population/Node.hpp"
#include "population/PedestrianNode.hpp"
#include "population/PoliceChaseController.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmup = 120;
constexpr int kFrames = 800;
constexpr int kStars = 5;
const char* const kTierNames[6] = {"2GB", "3GB", "4GB", "6GB", "8GB", "12GB"};

struct Population {
    int humans = 0, gangsters = 0, shooters = 0, cars = 0, policeCars = 0, policeMen = 0;
    int Objects() const { return humans + cars + policeCars + policeMen; }
};

// What the tier's caps hold when the spawner has filled them, with the police of five stars.
Population AtCaps(int tier) {
    const auto [vehicles, humans] = HardCoreSystemSettingsController::PopulationLimitsFor(tier);
    Population p;
    p.humans = humans;
    p.gangsters = humans * 15 / 100;
    p.shooters = humans * 15 / 100;
    p.cars = vehicles;
    p.policeCars = PoliceChaseController::kLevels[kStars].maxPoliceVehiclesToChase;
    p.policeMen = PoliceChaseController::kLevels[kStars].maxPoliceMenToChase;
    return p;
}

template <class T>
std::vector<T*> ByDistance(std::vector<T*> all, const Vector3& from) {
    std::sort(all.begin(), all.end(), [&](T* a, T* b) {
        return Distance(a->transform()->position(), from) < Distance(b->transform()->position(), from);
    });
    return all;
}

struct Ours {
    Population placed;
    Vector3 centre{0, 0, 0};
    GameObject* level = nullptr;

    explicit Ours(const Population& want) {
        Log::SetQuiet(true);
        Runtime::Get().Reset();
        EnemyManager::Clear();
        Random::InitState(7);
        Assets::SetRoot(SKYLINE_ASSETS_DIR);
        GameObject* managers = Runtime::Get().CreateObject("GameManagers");
        managers->AddComponent<GameStateController>();
        auto* scene = managers->AddComponent<GameObjectsContainer>();
        auto* population = managers->AddComponent<AIContoller>();
        auto* chase = managers->AddComponent<PoliceChaseController>();
        managers->AddComponent<TimeManager>();
        chase->policeVehiclesPrefabs.assign(6, StarsLevel{});
        chase->policeMenPrefabs.assign(6, StarsLevel{});
        chase->policeVehiclesPrefabs[kStars].assetPrefabs = {TemplateRef("PoliceCar")};
        chase->policeMenPrefabs[kStars].assetPrefabs = {TemplateRef("PoliceOfficer")};
        level = Assets::Instantiate("GenericLevel");
        Runtime::Get().Frame(kFrame);

        // The player stands at the walkway node nearest the city's middle.
        auto walkways = level->GetComponentsInChildren<PedestrianNode>(true);
        centre = ByDistance(walkways, Vector3(0, 0, 0)).front()->transform()->position();
        GameObject* player = Runtime::Get().CreateObject("Player");
        player->tag = "Player";
        player->transform()->SetPosition(centre);
        player->AddComponent<PlayerCharacterScriptsContainer>();
        scene->CurrentPlayer().ChangeCurrentPlayer(player->transform(), CurrentPlayerStateEnum::TPCombatMode);

        // The pools as the fill routines leave them: every object made, inactive.
        population->SetMaxHumanAndPublicValues(want.cars, want.humans);
        for (int i = 0; i < want.humans; ++i) {
            const bool gangster = i < want.gangsters + want.shooters;
            GameObject* h = Assets::Instantiate(gangster ? "Gangster" : "Pedestrian", Vector3(0, -100, 0), Quaternion(1, 0, 0, 0));
            if (i < want.gangsters) h->GetComponent<AIAdvanceController>()->canShoot = false;
            h->SetActive(false);
            population->humansInstancedList.emplace_back(h);
        }
        for (int i = 0; i < want.cars; ++i) {
            GameObject* c = Assets::Instantiate("TrafficCar", Vector3(0, -100, 0), Quaternion(1, 0, 0, 0));
            c->SetActive(false);
            population->vehicleInstancedList.emplace_back(c);
        }
        population->CurrentInstantiatedHumansCount = want.humans;
        population->CurrentInstantiatedVehiclesCount = want.cars;
        population->CurrentInstantiatedGangstersCount = want.gangsters;
        population->CurrentInstantiatedGangstersShooterCount = want.shooters;

        GameObject* spawnerObject = Runtime::Get().CreateObject("PopulationSpawner");
        spawnerObject->transform()->SetPosition(centre);
        auto* spawner = spawnerObject->AddComponent<CreateAI>();
        spawner->vehicleLayerMask = 2048;
        spawner->nodeMask = 32768;
        spawner->pedestrianNodeMask = 65536;
        spawner->groundLayerMask = 4097;
        spawner->aiHumanLayerMask = 512;
        spawner->createAllHumansOnStart = false;
        spawner->createAllVehiclesOnStart = false;

        // Placed the way the spawner places them, nearest nodes first.
        for (PedestrianNode* spot : ByDistance(walkways, centre)) {
            if (placed.humans == want.humans) break;
            Collider* c = spot->GetComponent<Collider>();
            GameObject* next = population->humansInstancedList[static_cast<size_t>(placed.humans)].get();
            if (spawner->RepoolAIHumanNodeBased(c, next)) ++placed.humans;
        }
        auto lanes = ByDistance(level->GetComponentsInChildren<Node>(true), centre);
        for (Node* node : lanes) {
            if (placed.cars == want.cars) break;
            GameObject* next = population->vehicleInstancedList[static_cast<size_t>(placed.cars)].get();
            if (spawner->RepoolAIVehicle(node, next)) ++placed.cars;
        }
        for (int i = 0; i < kStars; ++i) chase->AddToStar();
        for (Node* node : lanes) {
            if (placed.policeCars == want.policeCars) break;
            if (spawner->CreatePoliceVehicle(node)) ++placed.policeCars;
        }
        for (PedestrianNode* spot : ByDistance(walkways, centre)) {
            if (placed.policeMen == want.policeMen) break;
            if (spawner->CreatePoliceAIHumanNodeBased(spot->GetComponent<Collider>())) ++placed.policeMen;
        }
        chase->policeVehiclesChasing = placed.policeCars;
        chase->policeMenChasing = placed.policeMen;
    }
    ~Ours() {
        EnemyManager::Clear();
        Runtime::Get().Reset();
    }
    void Frame() { Runtime::Get().Frame(kFrame); }
};


btVector3 Bt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

// The bodies of a scene as plain data, so that the same raw world can be built again and again.
struct ShapeSpec {
    enum Kind { Box, CapsuleY, CapsuleX, CapsuleZ, Sphere } kind = Box;
    btVector3 dims{0, 0, 0};  // half extents; radius and height; radius
};
struct BodySpec {
    std::vector<std::pair<ShapeSpec, btTransform>> children;
    float mass = 0;
    bool kinematic = false, walker = false;
    btTransform pose;
    std::vector<std::pair<btVector3, btVector3>> wheels;  // place; suspension distance, radius
};
struct StaticSpec {
    btVector3 half;
    btTransform pose;
    bool trigger = false;
};
struct Spec {
    std::vector<StaticSpec> statics;
    std::vector<BodySpec> bodies;
};

bool ShapeOf(Collider* c, ShapeSpec& out) {
    const Vector3 scale = glm::abs(c->transform()->lossyScale());
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        out = {ShapeSpec::Box, Bt(box->size * 0.5f * scale)};
        return true;
    }
    if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
        const float r = cap->radius * std::max(scale.x, scale.z);
        const float h = std::max(0.f, cap->height * scale.y - 2 * r);
        out = {cap->direction == 0 ? ShapeSpec::CapsuleX : cap->direction == 2 ? ShapeSpec::CapsuleZ : ShapeSpec::CapsuleY,
               btVector3(r, h, 0)};
        return true;
    }
    if (auto* ball = dynamic_cast<SphereCollider*>(c)) {
        out = {ShapeSpec::Sphere, btVector3(ball->radius * scale.x, 0, 0)};
        return true;
    }
    return false;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSpec& s) {
    switch (s.kind) {
        case ShapeSpec::Box: return std::make_unique<btBoxShape>(s.dims);
        case ShapeSpec::CapsuleY: return std::make_unique<btCapsuleShape>(s.dims.x(), s.dims.y());
        case ShapeSpec::CapsuleX: return std::make_unique<btCapsuleShapeX>(s.dims.x(), s.dims.y());
        case ShapeSpec::CapsuleZ: return std::make_unique<btCapsuleShapeZ>(s.dims.x(), s.dims.y());
        case ShapeSpec::Sphere: return std::make_unique<btSphereShape>(s.dims.x());
    }
    return nullptr;
}

// The level's boxes and each of our active bodies (its colliders, mass, pose, wheels).
Spec Capture(GameObject* level) {
    Spec spec;
    for (BoxCollider* box : level->GetComponentsInChildren<BoxCollider>()) {
        Transform* t = box->transform();
        spec.statics.push_back({Bt(box->size * 0.5f * glm::abs(t->lossyScale())),
                                btTransform(Bt(t->rotation()), Bt(t->TransformPoint(box->center))), box->isTrigger});
    }
    for (Rigidbody* ours : FindObjectsOfType<Rigidbody>()) {
        if (!ours->isActiveAndEnabled()) continue;
        Transform* bt = ours->transform();
        BodySpec body;
        for (Collider* c : ours->gameObject()->GetComponentsInChildren<Collider>()) {
            ShapeSpec shape;
            if (!c->enabled() || c->isTrigger || c->attachedRigidbody() != ours || !ShapeOf(c, shape)) continue;
            const Vector3 local = bt->InverseTransformPoint(c->transform()->TransformPoint(c->center)) * bt->lossyScale();
            const Quaternion rot = glm::inverse(bt->rotation()) * c->transform()->rotation();
            body.children.push_back({shape, btTransform(Bt(rot), Bt(local))});
        }
        if (body.children.empty()) continue;
        body.kinematic = ours->isKinematic;
        body.mass = body.kinematic ? 0.f : ours->mass;
        body.pose = btTransform(Bt(bt->rotation()), Bt(bt->position()));
        for (WheelCollider* w : ours->gameObject()->GetComponentsInChildren<WheelCollider>())
            body.wheels.push_back({Bt(bt->InverseTransformPoint(w->transform()->position())),
                                   btVector3(w->suspensionDistance, w->radius, 0)});
        body.walker = !body.kinematic && body.wheels.empty() && ours->GetComponent<CapsuleCollider>();
        spec.bodies.push_back(std::move(body));
    }
    return spec;
}

// The same city and bodies in a plain Bullet world: the level's boxes as static objects
// (triggers without response), each of our active bodies as a body of its colliders and mass
// (kinematic ones kinematic), cars with a raycast vehicle on their wheel colliders' places.
// Characters walk by velocity and turn every 2 s; cars drive on a little force and steering.
struct Raw : RawBulletWorld {
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> walkers;
    std::vector<std::unique_ptr<btRaycastVehicle>> cars;
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    int frame = 0;

    explicit Raw(const Spec& spec) {
        world.setGravity(btVector3(0, -9.81f, 0));
        for (const StaticSpec& s : spec.statics) {
            shapes.push_back(std::make_unique<btBoxShape>(s.half));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(s.pose);
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            o->setCollisionFlags(flags);
            world.addCollisionObject(o.get());
            statics.push_back(std::move(o));
        }
        tuning.m_suspensionStiffness = 80;
        tuning.m_suspensionDamping = 5;
        tuning.m_suspensionCompression = 5;
        tuning.m_frictionSlip = 2;
        for (const BodySpec& b : spec.bodies) {
            auto compound = std::make_unique<btCompoundShape>();
            for (const auto& [shape, local] : b.children) {
                shapes.push_back(MakeShape(shape));
                compound->addChildShape(local, shapes.back().get());
            }
            btVector3 inertia(0, 0, 0);
            if (!b.kinematic) compound->calculateLocalInertia(b.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo ci(b.mass, nullptr, compound.get(), inertia);
            ci.m_startWorldTransform = b.pose;
            ci.m_friction = 0.6f;
            auto body = std::make_unique<btRigidBody>(ci);
            if (b.kinematic) {
                body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                body->setActivationState(DISABLE_DEACTIVATION);
            }
            world.addRigidBody(body.get());
            if (!b.kinematic && !b.wheels.empty()) {
                body->setActivationState(DISABLE_DEACTIVATION);
                cars.push_back(std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster));
                btRaycastVehicle* car = cars.back().get();
                car->setCoordinateSystem(0, 1, 2);
                for (size_t w = 0; w < b.wheels.size(); ++w)
                    car->addWheel(b.wheels[w].first, btVector3(0, -1, 0), btVector3(-1, 0, 0), b.wheels[w].second.x(),
                                  b.wheels[w].second.y(), tuning, w < 2);
                world.addAction(car);
            } else if (b.walker) {
                body->setAngularFactor(btVector3(0, 0, 0));
                walkers.push_back(body.get());
            }
            shapes.push_back(std::move(compound));
            bodies.push_back(std::move(body));
        }
    }
    ~Raw() {
        for (auto& c : cars) world.removeAction(c.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
    }
    void Frame() {
        for (size_t i = 0; i < walkers.size(); ++i) {
            const int phase = static_cast<int>((frame / 120 + i) % 4);
            const float speed = phase < 2 ? 1.5f : -1.5f;
            btRigidBody* b = walkers[i];
            const btVector3 v = i % 2 ? btVector3(speed, 0, 0) : btVector3(0, 0, speed);
            b->setLinearVelocity(btVector3(v.x(), b->getLinearVelocity().y(), v.z()));
            b->activate(true);
        }
        for (auto& car : cars)
            for (int w = 0; w < car->getNumWheels(); ++w) {
                car->applyEngineForce(300.f, w);
                if (w < 2) car->setSteeringValue(0.1f, w);
            }
        world.stepSimulation(static_cast<btScalar>(kFrame), 10, 0.02f);
        ++frame;
    }
};

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct TierResult {
    bool done = false;
    int objects = 0, bodies = 0;
    double ours = 0, raw = 0;  // per frame, in frames of the reference world
    double ref = 0;            // the reference world's frame, seconds
};

// One tier: the population placed, both worlds warmed up, then kFrames frames of ours, of raw
// Bullet on the same bodies, and of a reference world timed one after the other. The reference
// is the top tier's raw world, rebuilt and warmed the same way every time, so its frames are the
// same work in every measurement: the shared machine's speed changes from second to second, a
// frame's cost in reference frames does not. Medians: a frame that lost its core says nothing.
TierResult Measure(int tier, const Spec& reference) {
    const Population want = AtCaps(tier);
    Ours ours(want);
    for (int i = 0; i < kWarmup; ++i) ours.Frame();
    Raw raw(Capture(ours.level));
    Raw ref(reference);
    for (int i = 0; i < kWarmup; ++i) {
        raw.Frame();
        ref.Frame();
    }
    std::vector<double> oursTimes, rawTimes, refTimes;
    // For profiling our side alone: POPULATION_BENCH_OURS_ONLY=1 leaves the raw worlds standing.
    const bool oursOnly = std::getenv("POPULATION_BENCH_OURS_ONLY") != nullptr;
    for (int i = 0; i < kFrames; ++i) {
        const double t0 = ThreadSeconds();
        ours.Frame();
        const double t1 = ThreadSeconds();
        if (oursOnly) continue;
        raw.Frame();
        const double t2 = ThreadSeconds();
        ref.Frame();
        const double t3 = ThreadSeconds();
        oursTimes.push_back((t1 - t0) / (t3 - t2));
        rawTimes.push_back((t2 - t1) / (t3 - t2));
        refTimes.push_back(t3 - t2);
    }
    TierResult r;
    r.done = ours.placed.Objects() == want.Objects();
    if (!r.done) std::fprintf(stderr, "%s: the city did not take the whole population\n", kTierNames[tier]);
    r.objects = ours.placed.Objects();
    r.bodies = static_cast<int>(raw.bodies.size());
    if (oursOnly) return r;
    r.ours = Median(oursTimes);
    r.raw = Median(rawTimes);
    r.ref = Median(refTimes);
    return r;
}

// The frame cost against the population: slopes between neighbouring tiers (noisy where a
// tier adds two objects) and over the lower and upper halves of the range, which must agree
// within 20 % for the cost to grow linearly; and the top tier beside raw Bullet.
void PrintSummary(const TierResult* results) {
    std::printf("\ntier    objects  bodies  ours_ms  raw_ms  ratio  ours_us/object\n");
    for (int t = 0; t < 6; ++t) {
        const TierResult& r = results[t];
        if (!r.done) continue;
        std::printf("%-6s  %7d  %6d  %7.3f  %6.3f  %5.2f  %8.1f\n", kTierNames[t], r.objects, r.bodies, r.ours, r.raw,
                    r.ours / r.raw, r.ours * 1e3 / r.objects);
    }
    auto slope = [](const TierResult& a, const TierResult& b) { return (b.ours - a.ours) * 1e3 / (b.objects - a.objects); };
    std::printf("slope between neighbouring tiers (us/object):");
    for (int t = 1; t < 6; ++t)
        if (results[t].done && results[t - 1].done) std::printf(" %.1f", slope(results[t - 1], results[t]));
    const double low = slope(results[0], results[2]), high = slope(results[2], results[5]);
    const double spread = std::abs(high - low) / std::max(low, high);
    std::printf("\nslope 2GB..4GB %.1f us/object, 4GB..12GB %.1f us/object: %s (differ by %.0f %%)\n", low, high,
                spread <= 0.2 ? "linear within 20 %" : "NOT within 20 %", spread * 100);
    // A straight line through all six: its slope and how much of the spread it explains.
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int t = 0; t < 6; ++t) {
        const double x = results[t].objects, y = results[t].ours * 1e3;
        sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y;
    }
    const double n = 6, fit = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double r = (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
    std::printf("least-squares line over the six tiers: %.1f us/object plus %.3f ms, r^2 %.3f\n", fit,
                (sy - fit * sx) / n * 1e-3, r * r);
    const double topRatio = results[5].ours / results[5].raw;
    std::printf("top tier: %.3f ms against raw Bullet %.3f ms, %.2fx: %s\n", results[5].ours, results[5].raw, topRatio,
                topRatio <= 2.0 ? "within 2x" : "NOT within 2x");
}

// The frames an instruction counter should see (callgrind's --toggle-collect=*CountedFrames*):
// kept out of line so that the counter finds it by name.
__attribute__((noinline)) void CountedFrames(Ours* ours, Raw* raw) {
    for (int i = 0; i < kFrames; ++i) {
        if (ours) ours->Frame();
        else raw->Frame();
    }
}

// One side of one tier, set up and warmed as Measure does, for bench/population-instructions.sh.
int CountOne(int tier, bool oursSide) {
    const Population want = AtCaps(tier);
    Ours ours(want);
    for (int i = 0; i < kWarmup; ++i) ours.Frame();
    if (ours.placed.Objects() != want.Objects()) {
        std::fprintf(stderr, "%s: the city did not take the whole population\n", kTierNames[tier]);
        return 1;
    }
    if (oursSide) {
        CountedFrames(&ours, nullptr);
    } else {
        Raw raw(Capture(ours.level));
        for (int i = 0; i < kWarmup; ++i) raw.Frame();
        CountedFrames(nullptr, &raw);
    }
    std::printf("tier %s objects %d frames %d\n", kTierNames[tier], ours.placed.Objects(), kFrames);
    return 0;
}

}  // namespace

// Rounds over all tiers, each tier's median round kept; milliseconds are the reference units
// times the reference frame's median over the whole run.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--count") {
        const int tier = std::atoi(argv[2]);
        const std::string side = argv[3];
        if (tier < 0 || tier > 5 || (side != "ours" && side != "raw")) {
            std::fprintf(stderr, "usage: bench_population --count TIER(0-5) ours|raw\n");
            return 2;
        }
        return CountOne(tier, side == "ours");
    }
    int rounds = 5;
    if (argc > 1) rounds = std::max(1, std::atoi(argv[1]));
    Spec reference;
    {
        Ours top(AtCaps(5));
        for (int i = 0; i < kWarmup; ++i) top.Frame();
        reference = Capture(top.level);
    }
    std::vector<TierResult> all[6];
    std::vector<double> refs;
    for (int round = 0; round < rounds; ++round)
        for (int tier = 0; tier < 6; ++tier) {
            const TierResult r = Measure(tier, reference);
            if (!r.done) return 1;
            std::printf("round %d %-5s objects %d bodies %d ours %.3f raw %.3f (reference frames of %.3f ms) ratio %.2f\n",
                        round + 1, kTierNames[tier], r.objects, r.bodies, r.ours, r.raw, r.ref * 1e3,
                        r.raw > 0 ? r.ours / r.raw : 0);
            std::fflush(stdout);
            all[tier].push_back(r);
            refs.push_back(r.ref);
        }
    const double unitMs = Median(refs) * 1e3;
    TierResult result[6];
    for (int tier = 0; tier < 6; ++tier) {
        std::vector<double> o, w;
        for (const TierResult& r : all[tier]) {
            o.push_back(r.ours);
            w.push_back(r.raw);
        }
        result[tier] = all[tier].front();
        result[tier].ours = Median(o) * unitMs;
        result[tier].raw = Median(w) * unitMs;
    }
    std::printf("\nreference frame (the top tier's raw world): %.3f ms, the median of the run\n", unitMs);
    PrintSummary(result);
    return 0;
}
