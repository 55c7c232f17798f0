/*
 * Turns lane nodes, ray hits and lights into the AIAccel, AISteer and AIBrake values of a vehicle,
 * with Update choosing the work from vehicleStatus. In AI a tick runs at intervals: CastRays, the
 * wait for the player, Throttle, Steering, AIControl for the next node, and AimAt last. Chasing
 * and FollowingPath run the same ray, throttle and steering steps every frame toward a given
 * transform, without lanes or lights. The steps hand results on through member fields, so their
 * order matters: the targetAngle that AimAt writes is what Steering reads on the following tick. A
 * traffic vehicle left without nextNode is switched off by LeaveRoad.
 */
#include "population/AIVehicle.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/settings/DeltaTimerPerformanceHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehiclePathFollower.hpp"
#include "population/CreateAI.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/Node.hpp"
#include "population/TrafficReport.hpp"
#include "population/WaysControl.hpp"
#include "vehicles/PassengersInCarController.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

SKY_DEFINE_COMPONENT(AIVehicle) {
    using A = AIVehicle;
    r.Field("aIIdentity", &A::aIIdentity);
    r.Field("vehicleStatus", &A::vehicleStatus);
    r.Field("currentVehicleAutoState", &A::currentVehicleAutoState);
    r.Field("forwardSpeed", &A::forwardSpeed);
    r.Field("steerSpeed", &A::steerSpeed);
    r.Field("nextNodeDistance", &A::nextNodeDistance);
    r.Field("rayCastLentgh", &A::rayCastLentgh);
    r.Field("rayCastBackLentgh", &A::rayCastBackLentgh);
    r.Field("rayCastAngle", &A::rayCastAngle);
    r.Field("drawGozmos", &A::drawGozmos);
    r.Field("raycastPoint", &A::raycastPoint);
    r.Field("layerMask", &A::layerMask);
    r.Field("horn", &A::horn);
    r.Field("currentNode", &A::currentNode);
    r.Field("lastNode", &A::lastNode);
    r.Field("nextNode", &A::nextNode);
    r.Field("nodeComponenet", &A::nodeComponenet);
    r.Field("wayMove", &A::wayMove);
    r.Field("myStatue", &A::myStatue);
    r.Field("oneWay", &A::oneWay);
    r.Field("widthDistance", &A::widthDistance);
    r.Field("minWidthDistance", &A::minWidthDistance);
    r.Field("maxWidthDistance", &A::maxWidthDistance);
    r.Field("AIAccel", &A::AIAccel);
    r.Field("AISteer", &A::AISteer);
    r.Field("AIBrake", &A::AIBrake);
    r.Field("AIAccelSmoothnessValue", &A::AIAccelSmoothnessValue);
    r.Field("AIAccelSmoothnessDefaultValue", &A::AIAccelSmoothnessDefaultValue);
    r.Field("currentFwdSpeed", &A::currentFwdSpeed);
    r.Field("trafficStop", &A::trafficStop);
    r.Field("AIActive", &A::AIActive);
    r.Field("vehicleSpeed", &A::vehicleSpeed);
    r.Field("automaticGear", &A::automaticGear);
    r.Field("neutralGear", &A::neutralGear);
    r.Field("currentGear", &A::currentGear);
    r.Field("motorRPM", &A::motorRPM);
    r.Field("powerShift", &A::powerShift);
    r.Field("waitingTime", &A::waitingTime);
    r.Field("RearGear", &A::RearGear);
    r.Field("stopTimer", &A::stopTimer);
    r.Field("hittingTimer", &A::hittingTimer);
    r.Field("raycastSteer", &A::raycastSteer);
    r.Field("targetAngle", &A::targetAngle);
    r.Field("randomWays", &A::randomWays);
    r.Field("wayActive", &A::wayActive);
    r.Field("waysActive", &A::waysActive);
    r.Field("waitTime", &A::waitTime);
    r.Field("waitTimeInBraking", &A::waitTimeInBraking);
    r.Field("brakeAreaRestrictions", &A::brakeAreaRestrictions);
    r.Field("policeVehicleWaitTimeBraking", &A::policeVehicleWaitTimeBraking);
    r.Method("StartAutoBraking", &A::StartAutoBraking);
    // StartAutoBraking passes this same string to Invoke, so the registered name and that string
    // have to change together.
    r.Method("StopAutoBrakingRacingFunctions", &A::StopAutoBrakingRacingFunctions);
}

using engine::Transform;
using engine::Vector3;

namespace {

constexpr float kRightBias = 5.f;         // ray 1's steering bias
constexpr float kSteerGain = 50.f;        // degrees per unit of the ray accumulators
constexpr float kMaxSteerAngle = 65.f;
constexpr float kSpeedToSlowDown = 10.f;  // side rays slow the vehicle above this speed
constexpr float kTooClose = 0.5f;
// Throttle compares stopTimer with this value by equality. That works because MoveTowards lands
// exactly on its target instead of passing it.
constexpr float kStopTime = 3.f;
constexpr float kPlayerWaitLimit = 6.f;
constexpr float kPushOnTime = 10.f;
constexpr float kArrivalDistance = 5.f;
constexpr float kJoinRadius = 12.f;

bool IsPlayerTag(const Transform* t) {
    return t && (t->gameObject()->CompareTag("Player") || t->gameObject()->CompareTag("PlayerDetectionBigColliderTag"));
}

// Way nodes are named by their place on their path; an unnamed one is read from its links.
bool DrivenBackward(Transform* way, Transform* junction) {
    const std::string& name = way->gameObject()->name;
    int place = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), place);
    // Only a name that is a number from start to end counts: "1" is the start of a path and is
    // driven forward, "7" is entered from its far end and driven backward, while "7a" falls
    // through to the links below.
    if (ec == std::errc() && end == name.data() + name.size()) return place >= 2;
    Node* node = way->GetComponent<Node>();
    return node && node->previousNode.get() != junction;
}

}  // namespace

// A t of 0 keeps value and a t of 1 or more lands on target. Between them the step is gentle at
// first: t = 0.1 covers 2.8% of the way, t = 0.5 covers half.
float AIVehicle::Ease(float value, float target, float t) {
    t = engine::Mathf::Clamp01(t);
    const float s = 3.f * t * t - 2.f * t * t * t;
    return target * s + value * (1.f - s);
}

// The device tier's interval (the top tier's when no tiers exist, a bare test scene).
float AIVehicle::TickInterval() {
    DeltaTimerPerformanceHandler* tiers = DeltaTimerPerformanceHandler::Instance();
    return tiers ? tiers->AIVehicleDeltaTime() : 0.05f;
}

// The lookup happens once, and a miss is remembered too: a container added after the first call is
// not found.
VehicleScriptsContainer* AIVehicle::VehicleScriptsContainerInstance() {
    if (!registrySought_) {
        registrySought_ = true;
        registry_ = GetComponent<VehicleScriptsContainer>();
    }
    return registry_.get();
}

Transform* AIVehicle::RayFrame() const { return raycastPoint ? raycastPoint.get() : transform(); }

void AIVehicle::Start() {
    currentFwdSpeed = forwardSpeed;
    if (vehicleStatus == VehicleStatus::AI) {
        AIActive = true;
        // A vehicle with no lane set up looks for one within 12 m. If none is found nextNode stays
        // empty, and the first traffic tick sends the vehicle to LeaveRoad. The report is made
        // here only for a lane joined here; a lane set beforehand is reported by OnEnable.
        if (!nextNode && !currentNode && JoinNearestLane(kJoinRadius)) TrafficReport::CarPlaced(this);
        if (Node* node = currentNode ? currentNode->GetComponent<Node>() : nullptr; node && node->mode == "OnWay")
            oneWay = true;
    } else {
        AIActive = false;
    }
}

void AIVehicle::OnEnable() {
    // Puts the drag and the auto-braking state back to normal, so a reused vehicle does not start
    // with values left from its last outing.
    StopAutoBrakingRacingFunctions();
    // A pooled car switched on with its lane set up has been placed on the road.
    if (vehicleStatus == VehicleStatus::AI && currentNode && nextNode) TrafficReport::CarPlaced(this);
}

void AIVehicle::Update() {
    switch (vehicleStatus) {
        case VehicleStatus::FollowingPath: {
            VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
            AIVehiclePathFollower* follower =
                registry && registry->aiVehiclePathFollower ? registry->aiVehiclePathFollower.get() : GetComponent<AIVehiclePathFollower>();
            // The chase step runs every frame here, with no tick interval. Without a target it is
            // skipped, so the control values keep what the last step wrote.
            if (Transform* target = follower ? follower->currentTarget() : nullptr)
                ChaseAIVehiclePostUpdate(target);
            else
                AmbrelDebugExtensions::LogError("No Next Node Stop Vehicle", this);
            return;
        }
        case VehicleStatus::Chasing: {
            GameObjectsContainer* scene = GameObjectsContainer::Instance();
            if (Transform* player = scene ? scene->CurrentPlayer().PlayerTransform() : nullptr)
                ChaseAIVehiclePostUpdate(player);
            return;
        }
        case VehicleStatus::AI:
            waitTime = engine::Mathf::MoveTowards(waitTime, 0.f, engine::Time::deltaTime());
            // MoveTowards stops exactly at 0, so the comparison is reliable. The interval is set
            // again before the AIActive test, which means an inactive vehicle also looks at that
            // flag only once per interval.
            if (waitTime != 0.f) return;
            waitTime = TickInterval();
            if (!AIActive) return;
            // A larger smoothness value means less throttle, as Throttle divides by it. A value
            // raised from elsewhere drifts back to the default here.
            AIAccelSmoothnessValue =
                engine::Mathf::MoveTowards(AIAccelSmoothnessValue, AIAccelSmoothnessDefaultValue, 30.f * engine::Time::deltaTime());
            AIVehiclePostUpdate();
            return;
        default:
            return;
    }
}

void AIVehicle::ObstacleClose(float minWait, float maxWait) {
    // The wait is drawn and the horn sounded only on entering obstacle mode. When several rays are
    // too close in one tick, the first in table order sets the wait: ray 0 draws 1 to 2.5, and ray
    // 1 then leaves that alone. RearGear stays set until Throttle clears it.
    if (waitingTime == 0.f && !RearGear) {
        waitingTime = engine::Random::Range(minWait, maxWait);
        if (engine::AudioSource* h = horn.get()) h->Play();
    }
    RearGear = true;
}

bool AIVehicle::CastRays(float& rightSteer, float& leftSteer) {
    Transform* frame = RayFrame();
    CreateAI* spawner = CreateAI::Instance();
    // Without a spawner the mask is 0, so no hit object is taken for a vehicle and
    // aiVehicleOnRayCastHit stays empty.
    const uint32_t vehicleLayers = spawner ? spawner->vehicleLayerMask : 0u;
    bool hit = false;
    for (int i = 0; i < 6; ++i) {
        const RaySpec& ray = kRays[i];
        // The back ray keeps the negative length it always had: it reaches nothing.
        const float length = (i == 4 ? -rayCastBackLentgh : ray.length) * rayCastLentgh;
        const Vector3 origin = frame->TransformPoint({ray.originX, 0.f, 0.f});
        // The sideways part is not scaled by the length, so the spread depends on both. With the
        // default settings ray 0 points atan(1/7), about 8 degrees, to the left, and ray 3
        // atan(3/6), about 27 degrees. Raising rayCastLentgh narrows the fan.
        const Vector3 direction = frame->TransformDirection({ray.side * rayCastAngle, 0.f, length});
        if (!engine::Physics::Raycast(origin, direction, raycastHit, length, layerMask)) continue;
        const float d = raycastHit.distance;
        switch (i) {
            case 0:
            case 3:
                if (vehicleSpeed > kSpeedToSlowDown) currentFwdSpeed -= 1.f;
                // An obstacle on the left gives a positive push to the right, stronger when
                // nearer: 6 m gives 4, 2 m gives 8. The rays on the right give the negative
                // mirror, so equal distances on both sides cancel out in Steering. Later rays
                // overwrite earlier ones on the same side, so ray 3 replaces what rays 0 and 1
                // stored.
                rightSteer = 10.f - d;
                if (d < kTooClose) ObstacleClose(1.f, 2.5f);
                break;
            case 2:
            case 5:
                if (vehicleSpeed > kSpeedToSlowDown) currentFwdSpeed -= 1.f;
                leftSteer = d - 10.f;
                if (d < kTooClose) ObstacleClose(1.25f, 2.5f);
                break;
            case 1:
                if (d < 5.f) ObstacleClose(2.5f, 4.f);
                rightSteer = kRightBias;
                break;
            default:
                if (vehicleSpeed > 0.f) AIBrake = true;
                break;
        }
        Transform* object = raycastHit.transform;
        // The component lookup is repeated only when the hit object changes. The stored transform
        // also outlives this call: a tick in which no ray hits leaves it in place, and
        // AIVehiclePostUpdate goes on reading it to decide whether the player is in the way.
        if (object != previousRayCastHitTransform.get()) {
            previousRayCastHitTransform = object;
            engine::Rigidbody* body = raycastHit.collider ? raycastHit.collider->attachedRigidbody() : nullptr;
            if (object && (vehicleLayers >> object->gameObject()->layer & 1u) && body)
                aiVehicleOnRayCastHit = body->GetComponent<AIVehicle>();
            else
                aiVehicleOnRayCastHit = nullptr;
        }
        if (AIVehicle* ahead = aiVehicleOnRayCastHit.get(); ahead && ahead->trafficStop) {
            // The absolute quaternion dot is the cosine of half the angle between the two
            // vehicles, so above 0.5 means they are turned less than 120 degrees apart. Oncoming
            // traffic, at 180 degrees, gives about 0 and its stop at a light is not copied.
            const float alignment = std::fabs(glm::dot(transform()->rotation(), ahead->transform()->rotation()));
            if (alignment > 0.5f) AIBrake = ahead->AIBrake;
        }
        hit = true;
    }
    return hit;
}

void AIVehicle::Throttle(bool hit) {
    const float dt = engine::Time::deltaTime();
    // While pushing on, obstacle mode and the brake set by the rays are dropped. AIControl runs
    // later in the tick and can still set the brake for a light.
    if (brakeAreaRestrictions) {
        RearGear = false;
        AIBrake = false;
        AIAccel = currentFwdSpeed / AIAccelSmoothnessValue;
        return;
    }
    // Obstacle mode goes through phases. First waitingTime runs out with no throttle. Then, while
    // rays still hit, stopTimer climbs to kStopTime under braking, after which the vehicle backs
    // off. Once the rays are clear, hittingTimer has to climb to 1 without a new hit before the
    // mode ends, so a brief gap between obstacles does not release it.
    if (RearGear) {
        if (waitingTime != 0.f) {
            waitingTime = engine::Mathf::MoveTowards(waitingTime, 0.f, dt);
        } else if (hit) {
            if (stopTimer != kStopTime) {
                stopTimer = engine::Mathf::MoveTowards(stopTimer, kStopTime, dt);
                AIBrake = true;
            }
            hittingTimer = 0.f;
        } else {
            hittingTimer = engine::Mathf::MoveTowards(hittingTimer, 1.f, dt);
            if (hittingTimer == 1.f) {
                stopTimer = 0.f;
                RearGear = false;
            }
        }
    }
    // With currentFwdSpeed 1 and smoothness 50 the forward throttle is 0.02 and the reverse
    // throttle -0.01. Reverse needs a full stopTimer; before that, braking or waiting gives 0.
    if (AIBrake || RearGear)
        AIAccel = stopTimer == kStopTime ? currentFwdSpeed / (AIAccelSmoothnessValue * -2.f) : 0.f;
    else
        AIAccel = currentFwdSpeed / AIAccelSmoothnessValue;
}

void AIVehicle::Steering(float rightSteer, float leftSteer) {
    const float dt = engine::Time::deltaTime();
    // The ray sum becomes an angle and is eased in. One obstacle 6 m to the left gives 4 * 50 =
    // 200 degrees, of which a dt of 0.02 (t = 0.1) adds about 5.6 degrees. AimAt adds the result
    // to the angle toward the target.
    raycastSteer = Ease(raycastSteer, (rightSteer + leftSteer) * kSteerGain, 5.f * dt);
    // Backing off steers the other way.
    const float target = stopTimer != 0.f ? targetAngle / -40.f : targetAngle / 60.f;
    AISteer = Ease(AISteer, target, steerSpeed / 3.f);
}

void AIVehicle::AimAt(const Vector3& point) {
    // The angle is taken in the vehicle's own space, with the lane offset added to the right: a
    // point 10 m straight ahead and an offset of 3 give about 17 degrees. A point behind gives
    // more than 90 degrees, which the clamp cuts to 65, a full turn toward that side.
    const Vector3 p = transform()->InverseTransformPoint(point);
    const float angle = std::atan2(p.x + widthDistance, p.z) * engine::Mathf::Rad2Deg;
    targetAngle = engine::Mathf::Clamp(angle + raycastSteer, -kMaxSteerAngle, kMaxSteerAngle);
}

void AIVehicle::LeaveRoad() {
    TrafficReport::CarLeftRoad(this);
    // Back to the pool as the culling returns it: the active count lowered, the cap and the
    // pool list left alone (raising the cap and appending again grew both without bound).
    VehicleScriptsContainer* registry = VehicleScriptsContainerInstance();
    DistanceFromPlayerController* culling = registry ? registry->distanceFromPlayerController.get() : nullptr;
    AIContoller* manager = AIContoller::Instance();
    if (culling && culling->isAIGeneratedByCreateAI) {
        // Clearing the flag as the count goes down keeps one outing from being subtracted twice;
        // the lower bound keeps the count from going negative.
        culling->isAIGeneratedByCreateAI = false;
        if (manager) manager->currentVehicles = std::max(0, manager->currentVehicles - 1);
    } else if (manager) {
        // A vehicle not from the pool joins it once, while the pool has room.
        auto& pool = manager->vehicleInstancedList;
        const bool listed = std::any_of(pool.begin(), pool.end(), [this](const auto& v) { return v.get() == gameObject(); });
        if (!listed && manager->CurrentInstantiatedVehiclesCount < manager->maxVehicles) {
            pool.emplace_back(gameObject());
            ++manager->CurrentInstantiatedVehiclesCount;
            AmbrelDebugExtensions::LogError(gameObject()->name + " Vehicle Is Added To AiController List ", this);
        }
    }
    gameObject()->SetActive(false);
}

void AIVehicle::AIVehiclePostUpdate() {
    const float dt = engine::Time::deltaTime();
    AIBrake = false;
    // The previous state is kept so that a stop is reported on the tick it begins, not on each
    // tick spent at the light.
    const bool wasStopped = trafficStop;
    trafficStop = false;
    currentFwdSpeed = forwardSpeed;
    if (raycastSteer != 0.f) raycastSteer = Ease(raycastSteer, 0.f, 10.f * dt);

    float rightSteer = 0.f, leftSteer = 0.f;
    const bool hit = CastRays(rightSteer, leftSteer);

    // Giving way to the player it saw last, for a while; then pushing on.
    if (IsPlayerTag(previousRayCastHitTransform.get()) && !brakeAreaRestrictions) {
        AIBrake = true;
        AISteer = 0.f;
        waitTimeInBraking += dt;
        if (waitTimeInBraking > kPlayerWaitLimit) {
            brakeAreaRestrictions = true;
            waitTimeInBraking = kPushOnTime;
        }
    } else {
        waitTimeInBraking = engine::Mathf::MoveTowards(waitTimeInBraking, 0.f, dt);
        if (waitTimeInBraking == 0.f) brakeAreaRestrictions = false;
    }

    Throttle(hit);
    Steering(rightSteer, leftSteer);
    AIControl();
    if (trafficStop && !wasStopped) TrafficReport::CarStoppedAtLight(this);

    // AIControl may just have emptied nextNode, at a junction with no usable way or at the end of
    // a chain, so the test has to come after it and before nextNode is read.
    if (!nextNode) {
        LeaveRoad();
        return;
    }
    AimAt(nextNode->position());
}

void AIVehicle::ChaseAIVehiclePostUpdate(Transform* target) {
    if (!target) return;
    const float dt = engine::Time::deltaTime();
    AIBrake = false;
    trafficStop = false;
    currentFwdSpeed = forwardSpeed;
    if (raycastSteer != 0.f) raycastSteer = Ease(raycastSteer, 0.f, 10.f * dt);
    // Forgetting the last hit makes CastRays look the vehicle ahead up afresh, and leaves no stale
    // hit for a later traffic tick.
    previousRayCastHitTransform = nullptr;
    aiVehicleOnRayCastHit = nullptr;

    float rightSteer = 0.f, leftSteer = 0.f;
    const bool hit = CastRays(rightSteer, leftSteer);

    // Near the target the vehicle brakes, and once the time spent near it reaches 1 the passengers
    // are let out. EmptyOn then ends the chase, as Update does nothing in that status, and AIBrake
    // is left set. On a path the target is a node, so this normally happens at the last one as
    // long as the follower moves on from earlier nodes at 5 m or more.
    if (engine::Distance(RayFrame()->position(), target->position()) < kArrivalDistance) {
        AIBrake = true;
        policeVehicleWaitTimeBraking += dt;
        if (policeVehicleWaitTimeBraking >= 1.f) {
            if (VehicleScriptsContainer* registry = VehicleScriptsContainerInstance())
                if (PassengersInCarController* occupants = registry->passengersCarController.get())
                    occupants->PopAllPassenger();
            vehicleStatus = VehicleStatus::EmptyOn;
            if (policeVehicleWaitTimeBraking >= 5.f) policeVehicleWaitTimeBraking = 0.f;
            return;
        }
    }
    Throttle(hit);
    Steering(rightSteer, leftSteer);
    AimAt(target->position());
}

void AIVehicle::AIControl() {
    // The node being driven toward becomes the current one when it is near enough. The rest of the
    // method then picks what follows it, so one call can both reach a node and leave it behind.
    if (nextNode && nextNode.get() != currentNode.get() &&
        engine::Distance(nextNode->position(), RayFrame()->position()) < nextNodeDistance)
        currentNode = nextNode;
    Transform* current = currentNode.get();
    if (!current) return;

    if (WaysControl* junction = current->GetComponent<WaysControl>()) {
        // waysActive marks that the way out of this junction has been chosen. Without it each tick
        // spent at the junction would draw again. It is cleared when the vehicle reaches a plain
        // node.
        if (waysActive) return;
        nextNode = RandomWay(nextNode.get(), junction->ways);
        waysActive = true;
        if (nextNode) TrafficReport::JunctionPassed(this, junction);
        return;
    }

    Node* node = current->GetComponent<Node>();
    nodeComponenet = node;
    if (!node) return;
    widthDistanceRefrash(node);

    // A light governs the vehicles that drive toward its junction.
    const bool facesLight = (node->nodeState == "NextPoint" && myStatue == "PreviousPoint") ||
                            (node->nodeState == "PreviousPoint" && myStatue == "NextPoint");
    if (facesLight && node->trafficMode != TrafficMode::Go) {
        trafficStop = true;
        AIBrake = true;
        currentFwdSpeed = -1.f;
    }

    // On a path lastNode follows the current node. The junction branch above returns before this,
    // so at a junction lastNode is still the node the vehicle arrived by, which RandomWay uses to
    // avoid turning back.
    if (wayMove == WayMove::Left) {
        lastNode = current;
        nextNode = node->previousNode;
    } else if (wayMove == WayMove::Right) {
        lastNode = current;
        nextNode = node->nextNode;
    }
    waysActive = false;
}

Transform* AIVehicle::RandomWay(Transform* node, int maxWays) {
    Transform* target = node;
    WaysControl* junction = node ? node->GetComponent<WaysControl>() : nullptr;
    if (junction) {
        // The open ways, never the one the vehicle came from while another is open; a dead
        // end turns the vehicle back onto the way it came from.
        std::array<int, 4> open{};
        int count = 0, back = 0;
        // Ways are numbered from 1, which leaves 0 free to mean none found. The limit of 4 matches
        // the size of the array.
        for (int k = 1; k <= std::min(maxWays, 4); ++k) {
            Transform* way = junction->Way(k);
            if (!way || !way->GetComponent<Node>()) continue;
            if (way == lastNode.get())
                back = k;
            else
                open[count++] = k;
        }
        const int k = count > 0 ? open[engine::Random::Range(0, count)] : back;
        if (k == 0) {
            AmbrelDebugExtensions::LogError("Junction " + junction->gameObject()->name + " has no way to take", this);
            target = nullptr;
        } else {
            randomWays = k;
            Transform* way = junction->Way(k);
            oneWay = junction->WayMode(k) == 0;
            wayMove = DrivenBackward(way, junction->transform()) ? WayMove::Left : WayMove::Right;
            target = way;
            myStatue = way->GetComponent<Node>()->nodeState;
        }
    }
    // Moving the stored width off its value makes the equality test in widthDistanceRefrash fail,
    // so a new lane offset is drawn even when the next road is as wide as the last. oneWay already
    // describes the new way at this point.
    maxWidthDistance -= 0.1f;
    if (Node* previous = lastNode ? lastNode->GetComponent<Node>() : nullptr) widthDistanceRefrash(previous);
    return target;
}

void AIVehicle::widthDistanceRefrash(Node* node) {
    if (!node) return;
    const float w = node->widthDistance;
    // A one-way road of width 6 gives an offset from -6 to 6, using both sides. A two-way road
    // gives 3 to 6, keeping the vehicle to the right of the centre line. The stored width stops a
    // new draw on every tick spent at the same node.
    if (oneWay) {
        if (maxWidthDistance == w) return;
        maxWidthDistance = w;
        widthDistance = engine::Random::Range(-w, w);
    } else {
        minWidthDistance = 3.f;
        if (maxWidthDistance == w) return;
        maxWidthDistance = engine::Mathf::Clamp(w, 3.f, 20.f);
        widthDistance = engine::Random::Range(3.f, maxWidthDistance);
    }
}

bool AIVehicle::JoinNearestLane(float radius) {
    const Vector3 at = transform()->position();
    Node* nearest = nullptr;
    float best = radius;
    for (Node* node : engine::FindObjectsOfType<Node>()) {
        const float d = engine::Distance(node->transform()->position(), at);
        // Nodes without both links are passed over, because the direction of travel is judged from
        // both neighbours below. The radius itself still counts as near.
        if (d <= best && node->previousNode && node->nextNode) {
            best = d;
            nearest = node;
        }
    }
    if (!nearest) return false;
    const Vector3 from = nearest->transform()->position();
    const Vector3 forward = transform()->forward();
    // The neighbour lying more nearly in front decides the direction, and a tie goes to nextNode.
    // myStatue is set to match, so that the light at the end ahead applies.
    const bool ahead = glm::dot(forward, engine::SafeNormalize(nearest->nextNode->position() - from)) >=
                       glm::dot(forward, engine::SafeNormalize(nearest->previousNode->position() - from));
    wayMove = ahead ? WayMove::Right : WayMove::Left;
    myStatue = ahead ? "PreviousPoint" : "NextPoint";
    currentNode = nearest->transform();
    nextNode = ahead ? nearest->nextNode : nearest->previousNode;
    lastNode = nullptr;
    oneWay = nearest->mode == "OnWay";
    widthDistanceRefrash(nearest);
    return true;
}

void AIVehicle::StartAutoBraking() {
    currentVehicleAutoState = CurrentVehicleAutoState::Braking;
    // The drag grows with mass: 1500 gives 1.5, against the 0.01 that
    // StopAutoBrakingRacingFunctions restores. The state is set even when there is no rigidbody.
    if (VehicleScriptsContainer* registry = VehicleScriptsContainerInstance())
        if (engine::Rigidbody* body = registry->_rigidBody.get()) body->drag = body->mass / 1000.f;
    Invoke("StopAutoBrakingRacingFunctions", 3.f);
}

void AIVehicle::StopAutoBrakingRacingFunctions() {
    currentVehicleAutoState = CurrentVehicleAutoState::None;
    if (VehicleScriptsContainer* registry = VehicleScriptsContainerInstance())
        if (engine::Rigidbody* body = registry->_rigidBody.get()) body->drag = 0.01f;
}
