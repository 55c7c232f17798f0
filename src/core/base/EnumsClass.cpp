/*
 * Gives the engine's reflection the text names of the shared enumerations and of the fields of
 * BoundPoints, so data can refer to them by string. The enumerations are registered by the
 * constructor of one namespace-scope object, which runs during static initialisation without being
 * called from anywhere. Each table pairs an enumerator with a string of the same spelling, and the
 * numeric values stay in the header.
 */
#include "core/base/EnumsClass.hpp"

SKY_DEFINE_COMPONENT(EnumsClass) {}

// The quoted names are what reflection sees, not the C++ identifiers. A member can be renamed in
// C++ without touching data as long as its string stays.
SKY_DEFINE_RECORD(BoundPoints) {
    r.Field("minBoundsPoint", &BoundPoints::minBoundsPoint);
    r.Field("maxBoundsPoint", &BoundPoints::maxBoundsPoint);
    r.Field("boundsSize", &BoundPoints::boundsSize);
    r.Field("environmentType", &BoundPoints::environmentType);
}

namespace {
// Data names enumeration members by name.
struct RegisterSharedEnums {
    // C++ keeps no enumerator names at run time, so these tables have to be maintained by hand: a
    // new enumerator in the header needs an entry here before data can name it.
    RegisterSharedEnums() {
        using engine::RegisterEnum;
        RegisterEnum<GameModeType>({{"OpenWorld", GameModeType::OpenWorld},
                                    {"Stunt", GameModeType::Stunt},
                                    {"Racing", GameModeType::Racing}});
        RegisterEnum<AIState>({{"Idle", AIState::Idle}, {"Walking", AIState::Walking}, {"Running", AIState::Running}});
        // The spelling is the key. Gaurd has to be written in data with exactly these letters.
        RegisterEnum<AIIdentity>({{"Police", AIIdentity::Police},
                                  {"Gaurd", AIIdentity::Gaurd},
                                  {"Gangster", AIIdentity::Gangster},
                                  {"Public", AIIdentity::Public}});
        // Idle is also a member of AIState, with value 0 there and 4 here; the template argument
        // keeps the two tables apart.
        RegisterEnum<AIBehavior>({{"Wandering", AIBehavior::Wandering},
                                  {"Fighting", AIBehavior::Fighting},
                                  {"Shooting", AIBehavior::Shooting},
                                  {"Petrolling", AIBehavior::Petrolling},
                                  {"Idle", AIBehavior::Idle},
                                  {"Driving", AIBehavior::Driving}});
        RegisterEnum<VehicleType>({{"FourWheeler", VehicleType::FourWheeler},
                                   {"TwoWheeler", VehicleType::TwoWheeler},
                                   {"Helicopter", VehicleType::Helicopter}});
        RegisterEnum<EnvironmentType>({{"City", EnvironmentType::City}});
        RegisterEnum<CurrentMapTypeEnum>({{"MiniMap", CurrentMapTypeEnum::MiniMap}, {"BigMap", CurrentMapTypeEnum::BigMap}});
        using S = CurrentPlayerStateEnum;
        // None is 8 and sits after the real states, so a zeroed value means TPCombatMode and not
        // "no state".
        RegisterEnum<S>({{"TPCombatMode", S::TPCombatMode},
                         {"TPShootingMode", S::TPShootingMode},
                         {"Driving", S::Driving},
                         {"Flying", S::Flying},
                         {"WallClimbing", S::WallClimbing},
                         {"CopterFlying", S::CopterFlying},
                         {"HorseRidding", S::HorseRidding},
                         {"Swimming", S::Swimming},
                         {"None", S::None}});
        using C = CameraState;
        // HorseRidding and Swimming are 11 and 12 here but 6 and 7 in CurrentPlayerStateEnum.
        // Converting between a player state and a camera state needs a mapping, not a cast.
        RegisterEnum<C>({{"TPSimpleCamera", C::TPSimpleCamera},
                         {"TPVehicleCamera", C::TPVehicleCamera},
                         {"TPShootingSimpleCamera", C::TPShootingSimpleCamera},
                         {"TPShootingAimCamera", C::TPShootingAimCamera},
                         {"TPShootingTargetCamera", C::TPShootingTargetCamera},
                         {"TPWallClimbing", C::TPWallClimbing},
                         {"TPFlyingCamera", C::TPFlyingCamera},
                         {"TPSimpleCamera_Running", C::TPSimpleCamera_Running},
                         {"TPSimpleCamera_Combat", C::TPSimpleCamera_Combat},
                         {"TPFlyingCamera_Running", C::TPFlyingCamera_Running},
                         {"HelicopterCamera", C::HelicopterCamera},
                         {"HorseRidding", C::HorseRidding},
                         {"Swimming", C::Swimming}});
        RegisterEnum<VehicleHandleType>({{"Right", VehicleHandleType::Right},
                                         {"Left", VehicleHandleType::Left},
                                         {"Back", VehicleHandleType::Back}});
        // This enumeration and the next two start at 1, so an integer 0 matches none of their
        // names.
        RegisterEnum<AIAnimatorLayerNames>({{"BaseLayer", AIAnimatorLayerNames::BaseLayer},
                                            {"WalkingLayer", AIAnimatorLayerNames::WalkingLayer}});
        RegisterEnum<ControlMode>({{"simple", ControlMode::simple}, {"touch", ControlMode::touch}});
        RegisterEnum<NavMeshAreaLayers>({{"Default", NavMeshAreaLayers::Default},
                                         {"NotWalkable", NavMeshAreaLayers::NotWalkable},
                                         {"Jump", NavMeshAreaLayers::Jump}});
        RegisterEnum<CombatControllerType>({{"SemiAutoFighting", CombatControllerType::SemiAutoFighting},
                                            {"StrafeFighting", CombatControllerType::StrafeFighting}});
        using B = BulletType;
        // The leading underscore is part of the name, because a C++ identifier cannot begin with a
        // digit. Data has to say _9mm, not 9mm.
        RegisterEnum<B>({{"_5p56mm", B::_5p56mm},
                         {"_7p62mm", B::_7p62mm},
                         {"_9mm", B::_9mm},
                         {"_12Gauge", B::_12Gauge},
                         {"_RPG", B::_RPG},
                         {"_FlameThrower", B::_FlameThrower},
                         {"_MoloTV", B::_MoloTV},
                         {"_Remoter", B::_Remoter}});
        RegisterEnum<SmokeEffectType>({{"Crashed", SmokeEffectType::Crashed},
                                       {"ExtremelyDamaged", SmokeEffectType::ExtremelyDamaged},
                                       {"Destroyed", SmokeEffectType::Destroyed}});
        using H = HandReferencesType;
        // Some names return in GadgetType with other numbers: Skateboard is 3 here and 0 there,
        // Hoverboard 5 and 2, Scooter 6 and 3. Names carry over between the two, numbers do not.
        RegisterEnum<H>({{"Cycle", H::Cycle},
                         {"Bike", H::Bike},
                         {"Horse", H::Horse},
                         {"Skateboard", H::Skateboard},
                         {"SkateboardHover", H::SkateboardHover},
                         {"Hoverboard", H::Hoverboard},
                         {"Scooter", H::Scooter}});
        RegisterEnum<MotorBikeType>({{"StandardBike", MotorBikeType::StandardBike},
                                     {"ScooterBike", MotorBikeType::ScooterBike},
                                     {"CruiserBike", MotorBikeType::CruiserBike}});
        RegisterEnum<GadgetType>({{"Skateboard", GadgetType::Skateboard},
                                  {"SkateboardFlying", GadgetType::SkateboardFlying},
                                  {"Hoverboard", GadgetType::Hoverboard},
                                  {"Scooter", GadgetType::Scooter}});
        // RPG is 3 here, while the bullet type _RPG is 4; the two belong to separate tables and
        // differ in the underscore as well.
        RegisterEnum<GunTypeInSelection>({{"OneHanded", GunTypeInSelection::OneHanded},
                                          {"Pistol", GunTypeInSelection::Pistol},
                                          {"TwoHanded", GunTypeInSelection::TwoHanded},
                                          {"RPG", GunTypeInSelection::RPG}});
    }
};
// Its construction does the registering. C++ leaves the order of static initialisation between
// source files open, so constructors of static objects elsewhere cannot count on these names being
// present yet.
const RegisterSharedEnums registerSharedEnums;
}  // namespace
