#include "population/TrafficReport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Layers.hpp"
#include "engine/Reflect.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIVehicle.hpp"
#include "population/Node.hpp"
#include "population/WaysControl.hpp"

#include <algorithm>
#include <unordered_map>

namespace TrafficReport {

namespace {

struct CarRecord {
    engine::Ref<AIVehicle> car;
    engine::Ref<engine::Transform> node;  // the lane node it reached last
    float sinceProgress = 0.f;
    bool offRoad = false, locked = false;
};

struct State {
    std::unordered_map<const AIVehicle*, CarRecord> cars;
    float untilCheck = kCheckInterval;
    int junctionPasses = 0, lightStops = 0, carsOffLanes = 0, carsLocked = 0, carsLeftLanes = 0;
    int activeCars = 0, mostActiveCars = 0, carsPlaced = 0, heldAtFrozenLights = 0, mostHeldAtFrozenLights = 0;
    // The player's car standing at a light (noted once per stop).
    engine::Ref<AIVehicle> playerCarAtLight;
    // The step of the last frame the hook saw, and the frame it fell asleep after.
    float lastStep = -1.f;
    uint64_t asleepAfter = 0;
};

State& S() {
    static State state;
    return state;
}

// "Path/Node" for a lane node, the object's name for anything else.
std::string NameOf(const engine::Transform* t) {
    if (!t) return "none";
    const engine::Transform* parent = t->parent();
    std::string name = t->gameObject()->name;
    return parent && t->GetComponent<Node>() ? std::string(parent->gameObject()->name) + "/" + name : name;
}

// Each live, active component of a type, straight from the type's registry: no list is made,
// so a frame that looks allocates nothing.
template <class T, class Fn>
void ForEachActive(Fn&& fn) {
    for (engine::Component* c : T::StaticType().instances)
        if (c && !c->IsDestroying() && c->gameObject()->activeInHierarchy()) fn(static_cast<T*>(c));
}

engine::Json Vec(const engine::Vector3& v) { return engine::Json::array({v.x, v.y, v.z}); }

float SpeedOf(const AIVehicle* car) {
    engine::Rigidbody* body = car->GetComponent<engine::Rigidbody>();
    return body ? engine::Magnitude(body->velocity()) : 0.f;
}

void Publish() {
    const State& s = S();
    engine::Report::Game()["traffic"] = {
        {"cars", s.activeCars},
        {"mostCars", s.mostActiveCars},
        {"carsPlaced", s.carsPlaced},
        // Placed cars no longer driving that did not leave the lanes: culled or wrecked.
        {"carsRemoved", std::max(0, s.carsPlaced - s.activeCars - s.carsLeftLanes)},
        {"junctionPasses", s.junctionPasses},
        {"lightStops", s.lightStops},
        {"carsOffLanes", s.carsOffLanes},
        {"carsLocked", s.carsLocked},
        {"carsLeftLanes", s.carsLeftLanes},
        {"carsHeldAtFrozenLights", s.heldAtFrozenLights},
        {"mostCarsHeldAtFrozenLights", s.mostHeldAtFrozenLights},
    };
}

engine::Json LightDetail(const Node* node) {
    engine::Json d = engine::Json::object();
    if (!node) return d;
    d["node"] = NameOf(node->transform());
    d["light"] = engine::EnumToString(node->trafficMode);
    if (const WaysControl* junction = JunctionOf(node)) {
        d["junction"] = junction->gameObject()->name;
        d["cycling"] = junction->CycleRuns();
    }
    return d;
}

// Every car once a period: on the road surface, making progress along its lanes.
void CheckCars() {
    State& s = S();
    s.activeCars = 0;
    s.heldAtFrozenLights = 0;
    ForEachActive<AIVehicle>([&](AIVehicle* car) {
        if (car->vehicleStatus != VehicleStatus::AI) return;
        ++s.activeCars;
        CarRecord& record = s.cars[car];
        if (record.car.get() != car) record = CarRecord{car, car->currentNode, 0.f, false, false};
        if (!record.offRoad && !OnRoad(car)) {
            record.offRoad = true;
            ++s.carsOffLanes;
            // What the driver was doing: backing off, biased by its rays, behind whom.
            engine::Json d = Detail(car);
            d["rearGear"] = car->RearGear;
            d["stopTimer"] = car->stopTimer;
            d["raycastSteer"] = car->raycastSteer;
            d["targetAngle"] = car->targetAngle;
            d["steer"] = car->AISteer;
            d["laneOffset"] = car->widthDistance;
            d["lastHit"] = NameOf(car->previousRayCastHitTransform.get());
            d["nextNode"] = NameOf(car->nextNode.get());
            engine::Report::Note("car off road", d);
        }
        const Node* light = HoldingLight(car);
        if (light) {
            const WaysControl* junction = JunctionOf(light);
            if (junction && !junction->CycleRuns()) ++s.heldAtFrozenLights;
        }
        if (record.node.get() != car->currentNode.get() || light) {
            record.node = car->currentNode;
            record.sinceProgress = 0.f;
        } else {
            record.sinceProgress += kCheckInterval;
        }
        if (!record.locked && record.sinceProgress >= kLockTime) {
            record.locked = true;
            ++s.carsLocked;
            engine::Json d = Detail(car);
            d["currentNode"] = NameOf(car->currentNode.get());
            d["nextNode"] = NameOf(car->nextNode.get());
            engine::Report::Note("car locked", d);
        }
    });
    s.mostHeldAtFrozenLights = std::max(s.mostHeldAtFrozenLights, s.heldAtFrozenLights);
    s.mostActiveCars = std::max(s.mostActiveCars, s.activeCars);
}

// The car the player drives: noted when it stands before a light that is not green.
void CheckPlayerCar() {
    State& s = S();
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    engine::Transform* player = scene ? scene->CurrentPlayer().PlayerTransform() : nullptr;
    AIVehicle* car = player ? player->GetComponent<AIVehicle>() : nullptr;
    if (!car || car->vehicleStatus != VehicleStatus::Player) {
        s.playerCarAtLight = nullptr;
        return;
    }
    if (SpeedOf(car) > 0.5f) {
        s.playerCarAtLight = nullptr;
        return;
    }
    if (s.playerCarAtLight.get() == car) return;
    const engine::Vector3 at = car->transform()->position();
    const engine::Vector3 forward = car->transform()->forward();
    const Node* found = nullptr;
    ForEachActive<WaysControl>([&](WaysControl* junction) {
        if (found) return;
        for (const engine::Ref<Node>& ref : junction->waysConnected) {
            const Node* node = ref.get();
            if (!node || node->trafficMode == TrafficMode::Go) continue;
            const engine::Vector3 nodeAt = node->transform()->position();
            const engine::Vector3 toJunction = junction->transform()->position() - at;
            const bool near = engine::Distance(at, nodeAt) < 15.f;
            const bool facing = glm::dot(engine::SafeNormalize(toJunction), forward) > 0.5f;
            const bool before = engine::Magnitude(toJunction) >
                                engine::Distance(nodeAt, junction->transform()->position()) - 5.f;
            if (near && facing && before) {
                found = node;
                return;
            }
        }
    });
    if (!found) return;
    s.playerCarAtLight = car;
    ++s.lightStops;
    Publish();
    engine::Json d = Detail(car);
    d.update(LightDetail(found));
    engine::Report::Note("car stopped at light", d);
}

// Nothing a frame could check or report: no car, and no count a check would change or publish.
// Only the countdown runs then.
bool Idle(const State& s) {
    return AIVehicle::StaticType().instances.empty() && s.activeCars == 0 && s.heldAtFrozenLights == 0 &&
           s.junctionPasses == 0 && !s.playerCarAtLight.get();
}

// The countdown of one frame; true when a check is due.
bool CountDown(State& s, float step) {
    s.untilCheck -= step;
    if (s.untilCheck > 0.f) return false;
    s.untilCheck += kCheckInterval;
    return true;
}

// While idle the hook sleeps, woken by the first car or by a frame whose step differs; so every
// frame it slept through had the step it last saw, and it makes up for their countdowns (their
// checks would have counted nobody and published nothing), the checks' times in a later city
// staying as if it had run every frame.
class TrafficReportSystem : public engine::System {
public:
    TrafficReportSystem() {
        WakeOnAdd(AIVehicle::StaticType(), engine::SystemPhase::AfterUpdate);
        WakeOnStepChange(engine::SystemPhase::AfterUpdate);
    }
    void OnAfterUpdate() override {
        State& s = S();
        const uint64_t frame = engine::Time::frameCount();
        if (s.asleepAfter != 0) {
            for (uint64_t f = s.asleepAfter + 1; f < frame; ++f) CountDown(s, s.lastStep);
            s.asleepAfter = 0;
        }
        // No car anywhere: none for the player to drive, and a check would count none. The
        // countdown still runs, as the checks' times in a later city depend on it.
        if (!AIVehicle::StaticType().instances.empty()) CheckPlayerCar();
        else if (s.playerCarAtLight.get()) s.playerCarAtLight = nullptr;
        const float step = engine::Time::deltaTime();
        const bool sameStep = step == s.lastStep;
        s.lastStep = step;
        if (CountDown(s, step)) {
            CheckCars();
            if (s.activeCars > 0 || s.junctionPasses > 0) Publish();
        }
        if (sameStep && frame != 0 && Idle(s)) {
            s.asleepAfter = frame;
            Sleep(engine::SystemPhase::AfterUpdate);
        }
    }
    void OnReset() override {
        S() = State{};
        Wake(engine::SystemPhase::AfterUpdate);
    }
};

struct RegisterTrafficReport {
    RegisterTrafficReport() {
        static TrafficReportSystem system;
        engine::Runtime::Get().AddSystem(&system);
    }
};
const RegisterTrafficReport registerTrafficReport;

}  // namespace

engine::Json Detail(const AIVehicle* car) {
    engine::Json d = engine::Json::object();
    if (!car) return d;
    d["name"] = car->gameObject()->name;
    d["state"] = engine::EnumToString(car->vehicleStatus);
    const HealthSystem* health = car->GetComponent<HealthSystem>();
    if (!health)
        if (const VehicleScriptsContainer* registry = car->GetComponent<VehicleScriptsContainer>())
            health = registry->healthSystem.get();
    if (health) d["health"] = health->CurrentHp;
    d["position"] = Vec(car->transform()->position());
    d["speed"] = SpeedOf(car);
    return d;
}

void JunctionPassed(const AIVehicle* car, const WaysControl* junction) {
    ++S().junctionPasses;
    Publish();
    engine::Json d = Detail(car);
    d["junction"] = junction->gameObject()->name;
    d["way"] = car->randomWays;
    d["from"] = NameOf(car->lastNode.get());
    d["to"] = NameOf(car->nextNode.get());
    engine::Report::Note("junction passed", d);
}

void CarStoppedAtLight(const AIVehicle* car) {
    ++S().lightStops;
    Publish();
    engine::Json d = Detail(car);
    d.update(LightDetail(car->nodeComponenet.get()));
    engine::Report::Note("car stopped at light", d);
}

void CarLeftRoad(const AIVehicle* car) {
    ++S().carsLeftLanes;
    Publish();
    engine::Report::Note("car left lanes", Detail(car));
}

void CarPlaced(const AIVehicle* car) {
    ++S().carsPlaced;
    // A car back from the pool starts a new record: its progress and marks are its new life's.
    S().cars.erase(car);
}

void LightChanged(const WaysControl* junction, const Node* wayNode, int way) {
    engine::Report::Note("light changed", {{"junction", junction->gameObject()->name},
                                           {"light", engine::EnumToString(wayNode->trafficMode)},
                                           {"position", Vec(wayNode->transform()->position())},
                                           {"way", way},
                                           {"wayNode", NameOf(wayNode->transform())}});
}

const Node* HoldingLight(const AIVehicle* car) {
    for (int depth = 0; car && depth < 8; ++depth) {
        if (car->trafficStop) return car->nodeComponenet.get();
        car = car->aiVehicleOnRayCastHit.get();
    }
    return nullptr;
}

const WaysControl* JunctionOf(const Node* lightNode) {
    if (!lightNode) return nullptr;
    engine::Transform* end = lightNode->nodeState == "NextPoint" ? lightNode->nextNode.get() : lightNode->previousNode.get();
    return end ? end->GetComponent<WaysControl>() : nullptr;
}

bool OnRoad(const AIVehicle* car) {
    const uint32_t ground = engine::Layers::GetMask({"Environment"});
    engine::RaycastHit hit;
    const engine::Vector3 from = car->transform()->position() + engine::Vector3(0, 1.f, 0);
    if (!engine::Physics::Raycast(from, {0, -1, 0}, hit, 4.f, ground, engine::QueryTriggerInteraction::Ignore)) return false;
    return hit.collider && hit.collider->gameObject()->name == "Road";
}

}  // namespace TrafficReport
