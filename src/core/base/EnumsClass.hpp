/*
 * Supplies the integer-backed vocabulary that player, camera, AI, vehicle and weapon code
 * exchange, plus small records that carry data without logic. The enumerator values are written
 * out, so inserting a member in the middle does not silently renumber the rest. The vehicle
 * records hold engine::Ref handles to classes that are only declared here, which keeps vehicle
 * headers out of every file that includes this one.
 */
#pragma once
// The shared enumerations and small records of the whole game, beside the empty
// component `EnumsClass`. Values are stored as 32-bit integers.
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Reflect.hpp"

#include <cstdint>

// Declarations are enough for the Ref members below; code that reaches through those handles has
// to include the full class definitions.
class VehicleControl;
class CarComponents;
class BikeControl;
class BikeComponents;

enum class GameModeType : int32_t { OpenWorld = 0, Stunt = 1, Racing = 2 };
enum class AIState : int32_t { Idle = 0, Walking = 1, Running = 2 };
enum class AIIdentity : int32_t { Police = 0, Gaurd = 1, Gangster = 2, Public = 3 };
enum class AIBehavior : int32_t { Wandering = 0, Fighting = 1, Shooting = 2, Petrolling = 3, Idle = 4, Driving = 5 };
enum class VehicleType : int32_t { FourWheeler = 0, TwoWheeler = 1, Helicopter = 2 };
enum class EnvironmentType : int32_t { City = 0 };
enum class CurrentMapTypeEnum : int32_t { MiniMap = 0, BigMap = 1 };
enum class CurrentPlayerStateEnum : int32_t {
    TPCombatMode = 0,
    TPShootingMode = 1,
    Driving = 2,
    Flying = 3,
    WallClimbing = 4,
    CopterFlying = 5,
    HorseRidding = 6,
    Swimming = 7,
    // ChangeCurrentPlayer takes this as "keep the present state". SetState does not filter it and
    // would store it like any other value.
    None = 8,
};
enum class CameraState : int32_t {
    TPSimpleCamera = 0,
    TPVehicleCamera = 1,
    TPShootingSimpleCamera = 2,
    TPShootingAimCamera = 3,
    TPShootingTargetCamera = 4,
    TPWallClimbing = 5,
    TPFlyingCamera = 6,
    // The _Running and _Combat variants are values of their own, not flags: a test for
    // TPSimpleCamera (0) does not match TPSimpleCamera_Running (7).
    TPSimpleCamera_Running = 7,
    TPSimpleCamera_Combat = 8,
    TPFlyingCamera_Running = 9,
    HelicopterCamera = 10,
    HorseRidding = 11,
    Swimming = 12,
};
enum class VehicleHandleType : int32_t { Right = 0, Left = 1, Back = 2 };
enum class AIAnimatorLayerNames : int32_t { BaseLayer = 1, WalkingLayer = 2 };
enum class ControlMode : int32_t { simple = 1, touch = 2 };
enum class NavMeshAreaLayers : int32_t { Default = 1, NotWalkable = 2, Jump = 3 };
enum class CombatControllerType : int32_t { SemiAutoFighting = 0, StrafeFighting = 1 };
enum class BulletType : int32_t {
    _5p56mm = 0,
    _7p62mm = 1,
    _9mm = 2,
    _12Gauge = 3,
    _RPG = 4,
    _FlameThrower = 5,
    _MoloTV = 6,
    _Remoter = 7,
};
// Has to stay at the highest BulletType value plus one, 7 + 1 = 8. The values run from 0 without
// gaps, so a BulletType can index an array of this size.
inline constexpr int kBulletTypeCount = 8;
enum class SmokeEffectType : int32_t { Crashed = 0, ExtremelyDamaged = 1, Destroyed = 2 };
enum class HandReferencesType : int32_t {
    Cycle = 0,
    Bike = 1,
    Horse = 2,
    Skateboard = 3,
    SkateboardHover = 4,
    Hoverboard = 5,
    Scooter = 6,
};
enum class MotorBikeType : int32_t { StandardBike = 0, ScooterBike = 1, CruiserBike = 2 };
enum class GadgetType : int32_t { Skateboard = 0, SkateboardFlying = 1, Hoverboard = 2, Scooter = 3 };
enum class GunTypeInSelection : int32_t { OneHanded = 0, Pistol = 1, TwoHanded = 2, RPG = 3 };

// Bounds of the walkable area of one environment.
struct BoundPoints {
    SKY_RECORD(BoundPoints)
public:
    // The record does not order the two corners or work out boundsSize from them; whoever fills it
    // in keeps the three consistent.
    engine::Vector3 minBoundsPoint{0, 0, 0};
    engine::Vector3 maxBoundsPoint{0, 0, 0};
    float boundsSize = 0;
    EnvironmentType environmentType = EnvironmentType::City;
};

// Car physics controller and car parts of one vehicle.
struct FourWheeler {
    SKY_RECORD(FourWheeler)
public:
    engine::Ref<VehicleControl> vehicleControl;
    engine::Ref<CarComponents> carComponents;
};

// Motorbike physics controller and bike parts of one vehicle.
struct TwoWheeler {
    SKY_RECORD(TwoWheeler)
public:
    engine::Ref<BikeControl> bikeControl;
    engine::Ref<BikeComponents> bikeComponents;
};

// An empty component that the shared enumerations sit beside; it has no behaviour.
class EnumsClass : public engine::Component {
    SKY_COMPONENT(EnumsClass, engine::Component)
};
