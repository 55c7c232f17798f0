#pragma once
// The traffic driver, present on every car and bike (the player's too). It holds who drives
// the vehicle and produces the throttle, steering and brake the vehicle physics applies in
// AI, Chasing and FollowingPath: along the lane chains in AI (a way chosen at each junction,
// a lane offset, stops at lights that are not green, six rays for obstacles, giving way to
// the player), toward the player in Chasing.
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "player/IVehicleDriver.hpp"
#include "population/PopulationEnums.hpp"

#include <string>

namespace engine {
class AudioSource;
}
class Node;
class VehicleScriptsContainer;

class AIVehicle : public engine::Component, public IVehicleDriver {
    SKY_COMPONENT(AIVehicle, engine::Component)
public:
    AIIdentity aIIdentity = AIIdentity::Public;
    VehicleStatus vehicleStatus = VehicleStatus::Player;
    CurrentVehicleAutoState currentVehicleAutoState = CurrentVehicleAutoState::None;

    // Designer settings.
    float forwardSpeed = 1.f;       // cruise throttle numerator
    float steerSpeed = 1.f;         // the steering eases by steerSpeed / 3 a tick
    float nextNodeDistance = 10.f;  // metres at which the next node counts as reached
    float rayCastLentgh = 1.f;
    float rayCastBackLentgh = 1.f;
    float rayCastAngle = 1.f;
    bool drawGozmos = true;
    // Origin and frame of the rays, and the point distances are measured from (the vehicle
    // itself when unset).
    engine::Ref<engine::Transform> raycastPoint;
    uint32_t layerMask = 0;
    engine::Ref<engine::AudioSource> horn;

    // Lane targets: the node reached last, the one before it, the one driven toward.
    engine::Ref<engine::Transform> currentNode, lastNode, nextNode;
    engine::Ref<Node> nodeComponenet;
    WayMove wayMove = WayMove::Center;
    // "NextPoint" or "PreviousPoint": which kind of light node stops this vehicle.
    std::string myStatue;
    bool oneWay = false;
    // Lateral offset in metres added to the target (the lane offset) and its last draw.
    float widthDistance = 0.f;
    float minWidthDistance = 0.f, maxWidthDistance = 0.f;

    // Output control values.
    float AIAccel = 0.f;
    float AISteer = 0.f;
    bool AIBrake = false;
    float AIAccelSmoothnessValue = 50.f;
    float AIAccelSmoothnessDefaultValue = 50.f;
    float currentFwdSpeed = 0.f;
    // Held by a light that is not green this tick.
    bool trafficStop = false;
    // The traffic tick may run (the physics keeps it equal to status AI).
    bool AIActive = true;

    // Written by the physics controller.
    float vehicleSpeed = 0.f;
    bool automaticGear = false, neutralGear = false;
    int currentGear = 0;
    float motorRPM = 0.f, powerShift = 0.f;

    // Obstacle mode: stopped, waiting or backing off.
    float waitingTime = 0.f;
    bool RearGear = false;
    float stopTimer = 0.f;
    float hittingTimer = 0.f;
    float raycastSteer = 0.f;
    float targetAngle = 0.f;
    int randomWays = 0;
    bool wayActive = false;
    bool waysActive = false;
    float waitTime = 0.f;
    engine::RaycastHit raycastHit;
    engine::Ref<engine::Transform> previousRayCastHitTransform;
    engine::Ref<AIVehicle> aiVehicleOnRayCastHit;
    // Held up by the player, then the push-on time left.
    float waitTimeInBraking = 0.f;
    bool brakeAreaRestrictions = false;
    float policeVehicleWaitTimeBraking = 0.f;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    bool IsDrivenByPlayer() const override { return vehicleStatus == VehicleStatus::Player; }

    // One traffic tick (status AI).
    void AIVehiclePostUpdate();
    // One chase step toward the target (Chasing, FollowingPath).
    void ChaseAIVehiclePostUpdate(engine::Transform* target);
    // Node following and the light stop.
    void AIControl();
    // The way taken at a junction: returns the new target. Never the way the vehicle came
    // from while another is open; a turn back onto it when it is the only one; none when the
    // junction has no usable way (the vehicle then leaves the road).
    engine::Transform* RandomWay(engine::Transform* node, int maxWays);
    // A new lane offset for the node's width.
    void widthDistanceRefrash(Node* node);
    // A traffic car set down on a road (a script's spawn, a test) joins the lane node nearest
    // to it within `radius` metres, driving along the chain the way it faces, as the spawner
    // sets up the cars it places. False when no node is that near.
    bool JoinNearestLane(float radius);
    void StartAutoBraking();
    void StopAutoBrakingRacingFunctions();

    VehicleScriptsContainer* VehicleScriptsContainerInstance();

    // The smooth-step blend: t limited to 0..1, s = 3t² - 2t³, target * s + value * (1 - s).
    static float Ease(float value, float target, float t);
    // The interval of the traffic tick.
    static float TickInterval();

    // The ray table: side, length and origin x of each of the six rays.
    struct RaySpec {
        float side, length, originX;
    };
    static constexpr RaySpec kRays[6] = {{-1, 7, -1}, {0, 10, 0}, {1, 7, 1}, {-3, 6, -1}, {0, 0, 0}, {3, 6, 1}};

private:
    // Rays and their handling (tick steps 2 and 3); true when any ray hit.
    bool CastRays(float& rightSteer, float& leftSteer);
    void ObstacleClose(float minWait, float maxWait);
    // Throttle and steering (tick steps 5 and 6).
    void Throttle(bool hit);
    void Steering(float rightSteer, float leftSteer);
    // targetAngle toward a point (tick step 8).
    void AimAt(const engine::Vector3& point);
    void LeaveRoad();
    engine::Transform* RayFrame() const;

    engine::Ref<VehicleScriptsContainer> registry_;
    bool registrySought_ = false;
};
