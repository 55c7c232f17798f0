/*
 * Moves the player between close combat, shooting, flying, swimming and climbing, mostly by
 * running constant table rows through ApplyMode, which switches the character's components and
 * then sets player state, camera, panel, root motion and gravity. The characters' parts come from
 * a shared registry, and nearly every step copes with a part being absent. Apart from the modes, a
 * pass after the updates applies pending animator layer requests and reports speed, while each
 * physics step aims the web and stores the target that the pull routine later reads. Turning, the
 * phone, death with its delayed restart, and stumbling against enemies also live here.
 */
#include "player/PlayerAdvanceController.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/CoroutineExtensions.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraConfig.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/Grappling.hpp"
#include "player/HealthSystem.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/PlayerCombat.hpp"
#include "player/PlayerFlyingController.hpp"
#include "player/PlayerMovement.hpp"
#include "player/PlayerRagdollController.hpp"
#include "player/PlayerReport.hpp"
#include "player/PlayerSwimmingController.hpp"
#include "player/UnitAnimator.hpp"
#include "player/UnitState.hpp"
#include "player/WallClimbingController.hpp"
#include "weapons/PlayerShootingController.hpp"
#include "weapons/WeaponSelector.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

SKY_DEFINE_COMPONENT(PlayerAdvanceController) {
    using P = PlayerAdvanceController;
    r.Field("layersToEnable", &P::layersToEnable);
    r.Field("stateToSetToAnimator", &P::stateToSetToAnimator);
    r.Field("doApplyRootMotion", &P::doApplyRootMotion);
    r.Field("layerWeightSetted", &P::layerWeightSetted);
    r.Field("maxWaitTimeBetweenCollision", &P::maxWaitTimeBetweenCollision);
    r.Field("lastCollisionTime", &P::lastCollisionTime);
    r.Field("BumpedStates", &P::BumpedStates);
    r.Method("EnableShootingMode", &P::EnableShootingMode);
    r.Method("DisableShootingMode", &P::DisableShootingMode);
    r.Method("EnableFlyingMode", &P::EnableFlyingMode);
    r.Method("DisableFlyingMode", &P::DisableFlyingMode);
    r.Method("EnableSwimmingMode", &P::EnableSwimmingMode);
    r.Method("DisableSwimmingMode", &P::DisableSwimmingMode);
    r.Method("EnableClimbingMode", &P::EnableClimbingMode);
    r.Method("DisableClimbingMode", &P::DisableClimbingMode);
    r.Method("EnableDrivingMode", &P::EnableDrivingMode);
    r.Method("SetApplyRootMotion", &P::SetApplyRootMotion);
    r.Method("UpdateLayers", &P::UpdateLayers);
    r.Method("TakeMobileOutOfPocket", &P::TakeMobileOutOfPocket);
    r.Method("PutMobileBackInPocket", &P::PutMobileBackInPocket);
    r.Method("MobileButtonAction", &P::MobileButtonAction);
    r.Method("CallAccepted", &P::CallAccepted);
    r.Method("CallRejected", &P::CallRejected);
    r.Method("Death", &P::Death);
    r.Method("WebHittedToWall", &P::WebHittedToWall);
    r.Method("WebHittedToDrageable", &P::WebHittedToDrageable);
}

namespace {

constexpr const char* kNoRegistry = "playerCharacterScriptsContainer is Null";

// Runs every enabled mode controller's pass after the frame's updates (and before the
// animation step, so a request made in Update shows in the same frame).
struct AfterUpdatePass final : engine::System {
    // Weak list of enabled controllers: OnEnable adds to it, OnDisable takes out, and dead
    // references are dropped on either occasion. Entries are still checked before use, because an
    // object can go away between two passes.
    std::vector<engine::Ref<PlayerAdvanceController>> live;
    AfterUpdatePass() {
        live.reserve(4);
        engine::Runtime::Get().AddSystem(this);
    }
    void OnAfterUpdate() override {
        // By index: a controller disabled during the pass leaves the list at once.
        for (size_t i = 0; i < live.size(); ++i)
            if (PlayerAdvanceController* p = live[i].get(); p && p->isActiveAndEnabled()) p->AfterUpdates();
    }
    void OnReset() override { live.clear(); }
};

AfterUpdatePass& Pass() {
    // Built on the first call, which also registers the system with the runtime; later calls
    // return the same list.
    static AfterUpdatePass pass;
    return pass;
}


void HideGun(PlayerCharacterScriptsContainer* registry, bool hide) {
    if (WeaponSelector* rack = registry->weaponSelector.get()) rack->hideweapons = hide;
}

void PreDisableMovement(PlayerCharacterScriptsContainer* registry) {
    if (PlayerMovement* movement = registry->playerMovement.get()) movement->PreDisable();
}

void ShowJetPack(PlayerCharacterScriptsContainer* registry, bool show) {
    if (engine::GameObject* pack = registry->jetPackGameobject.get()) pack->SetActive(show);
}

// Singletons that the per-frame pass reads: never a scene search while one is missing.
template <class T>
T* Registered() {
    // HasInstance is asked first because Instance alone may go looking for the object, too costly
    // for code that runs each frame or physics step.
    return T::HasInstance() ? T::Instance() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- set-up and helpers

void PlayerAdvanceController::OnEnable() {
    // Dead entries go first, then this controller is added if it is not yet listed. A second entry
    // would run AfterUpdates twice in a frame.
    auto& live = Pass().live;
    std::erase_if(live, [](const engine::Ref<PlayerAdvanceController>& c) { return !c.IsAlive(); });
    if (std::none_of(live.begin(), live.end(), [this](const auto& c) { return c.get() == this; }))
        live.emplace_back(this);
}

void PlayerAdvanceController::Start() { ReportPlayer("player spawned"); }

void PlayerAdvanceController::OnDisable() {
    auto& live = Pass().live;
    std::erase_if(live, [this](const engine::Ref<PlayerAdvanceController>& c) {
        return !c.IsAlive() || c.get() == this;
    });
}

PlayerCharacterScriptsContainer* PlayerAdvanceController::Registry() const {
    return PlayerCharacterScriptsContainer::Instance();
}

// Looks the body up in the registry once and keeps a weak reference; when that body dies, the next
// call looks again. The result is null while the registry or its body is missing, so callers must
// check it.
engine::Rigidbody* PlayerAdvanceController::Body() {
    if (!body_.IsAlive())
        if (PlayerCharacterScriptsContainer* registry = Registry()) body_ = registry->_rigidBody.get();
    return body_.get();
}

// Cached in the same way as Body, and just as able to return null.
UnitAnimator* PlayerAdvanceController::Hub() {
    if (!hub_.IsAlive())
        if (PlayerCharacterScriptsContainer* registry = Registry()) hub_ = registry->unitAnimator.get();
    return hub_.get();
}

void PlayerAdvanceController::SetGravity(bool on) {
    if (engine::Rigidbody* body = Body()) body->useGravity = on;
}

void PlayerAdvanceController::SetPlayerState(CurrentPlayerStateEnum state) {
    if (GameObjectsContainer* scene = GameObjectsContainer::Instance()) scene->CurrentPlayer().SetState(state);
}

// Takes a snapshot of state, camera, panel, gravity, root motion, health and position. The
// snapshot replaces the report's "player" entry and is also added as a note under the given text.
// Values whose source is missing are left out, except the state, which falls back to None, so call
// this after the changes it is meant to show.
void PlayerAdvanceController::ReportPlayer(const char* what) {
    // The run report follows the player through its modes, its death and the restart.
    engine::Json player = engine::Json::object();
    GameObjectsContainer* scene = Registered<GameObjectsContainer>();
    const CurrentPlayerStateEnum state = scene ? scene->CurrentPlayer().State() : CurrentPlayerStateEnum::None;
    player["state"] = engine::EnumToString(state);
    if (CM_CameraController* rig = Registered<CM_CameraController>())
        player["camera"] = engine::EnumToString(rig->CurrentCameraState());
    // Sent out with the question: a listener replaces it with the name of the panel on show, and
    // without an answer "none" is what gets reported.
    const char* panel = "none";
    GameSignals::ShownPanelNameAsked().Invoke(panel);
    player["panel"] = panel;
    PlayerCharacterScriptsContainer* p = Registry();
    if (engine::Rigidbody* body = Body()) player["gravity"] = body->useGravity;
    if (engine::Animator* animator = p ? p->animator.get() : nullptr) player["rootMotion"] = animator->applyRootMotion;
    if (HealthSystem* health = p ? p->healthSystem.get() : nullptr) player["health"] = health->CurrentHp;
    const engine::Vector3 at = transform()->position();
    player["position"] = {at.x, at.y, at.z};
    engine::Report::Game()["player"] = player;
    engine::Report::Note(what, player);
}

// Sets the rig's state after the optional return of its follow and look-at targets to the
// character's own camera config. Without a config the targets stay as they are and the state still
// changes; without a rig nothing happens.
void PlayerAdvanceController::SetCameraState(CameraState state, bool resetTargets) {
    CM_CameraController* rig = CM_CameraController::Instance();
    if (!rig) return;
    if (resetTargets)
        if (PlayerCharacterScriptsContainer* registry = Registry())
            if (CM_CameraConfig* config = registry->cameraConfig.get()) {
                rig->SetFollowTransform(config->follow.get(), false);
                rig->SetLookAtTransform(config->lookAt.get(), true);
            }
    rig->SetCurrentCameraState(state);
}

void PlayerAdvanceController::RequestPanel() {
    // The display shows the panel of the player state set just before.
    GameSignals::ControlsPanelToggleRequested().Invoke();
}

void PlayerAdvanceController::SetAnimatorBool(const char* name, bool value) {
    if (PlayerCharacterScriptsContainer* registry = Registry())
        if (engine::Animator* animator = registry->animator.get()) animator->SetBool(name, value);
}

void PlayerAdvanceController::SetApplyRootMotion(bool value) {
    if (PlayerCharacterScriptsContainer* registry = Registry())
        if (engine::Animator* animator = registry->animator.get()) animator->applyRootMotion = value;
}

// ---------------------------------------------------------------- modes

namespace player_modes {

// One row of the mode table: what each mode operation writes, whatever was live before.
enum class Part { None, Combat, Movement, Shooting, Flying, Swimming, Climbing, Gun, SavedGun };
enum class Act { Off, On, PreDisable };  // Gun: Off hidden, On shown; SavedGun: -1
// Keep leaves the current value alone, which differs from Off: entering shooting, for instance,
// does not touch gravity or the jet pack.
enum class Tri { Keep, Off, On };

// The defaults matter: slots a row does not fill become Part::None, which is the mark that ends
// the switch list.
struct Step {
    Part part = Part::None;
    Act act = Act::Off;
};

// Constant description of one mode change, read by ApplyMode. The fields stand roughly in the
// order in which they take effect. The switch list holds six steps at most; a row that fills all
// six, as entering swimming does, needs no end mark because the loop stops at the array's end. A
// longer list needs a larger array.
struct ModeRow {
    const char* report;
    Tri gravityFirst;
    std::array<Step, 6> switches;  // in order, up to the first Part::None
    const char* boolCleared;       // an animator bool set false, or null
    CurrentPlayerStateEnum state;
    CameraState camera;
    bool resetCamera;  // the rig points back at the character's camera config first
    bool unitIdle;
    bool rootMotion;
    Tri gravityLast;
    Tri jetPack;
    bool logsWithoutRegistry;
};

using S = CurrentPlayerStateEnum;
using C = CameraState;
constexpr Step Sw(Part p, Act a) { return {p, a}; }
constexpr Act Off = Act::Off, On = Act::On, Pre = Act::PreDisable;

// Movement gets PreDisable instead of a plain disable, as it also does on entering flying and
// climbing. The camera targets are left as they are, and root motion goes off.
constexpr ModeRow kEnableShooting{"player mode EnableShootingMode", Tri::Keep,
    {Sw(Part::Combat, Off), Sw(Part::Movement, Pre), Sw(Part::Shooting, On), Sw(Part::Gun, On)},
    nullptr, S::TPShootingMode, C::TPShootingSimpleCamera, false, false, false, Tri::Keep, Tri::Keep, true};
// The saved gun selection is reset to -1 before the weapons are hidden. This row is also the last
// stage of leaving the water, and it keeps gravity as it finds it, so DisableSwimmingMode has to
// restore gravity itself.
constexpr ModeRow kDisableShooting{"player mode DisableShootingMode", Tri::Keep,
    {Sw(Part::SavedGun, Off), Sw(Part::Combat, On), Sw(Part::Movement, On), Sw(Part::Shooting, Off), Sw(Part::Gun, Off)},
    nullptr, S::TPCombatMode, C::TPSimpleCamera, true, false, true, Tri::Keep, Tri::Keep, false};
// Gravity goes off before the components are switched, and the jet pack is shown near the end.
// Leaving flight reverses both and also clears the "IsFlying" animator bool.
constexpr ModeRow kEnableFlying{"player mode EnableFlyingMode", Tri::Off,
    {Sw(Part::Combat, Off), Sw(Part::Movement, Pre), Sw(Part::Shooting, Off), Sw(Part::Gun, Off), Sw(Part::Flying, On)},
    nullptr, S::Flying, C::TPFlyingCamera, false, false, false, Tri::Keep, Tri::On, true};
constexpr ModeRow kDisableFlying{"player mode DisableFlyingMode", Tri::On,
    {Sw(Part::Flying, Off), Sw(Part::Combat, On), Sw(Part::Movement, On), Sw(Part::Shooting, Off), Sw(Part::Gun, Off)},
    "IsFlying", S::TPCombatMode, C::TPSimpleCamera, true, false, true, Tri::Keep, Tri::Off, false};
// Movement goes with a plain disable: a glide under way keeps its state until it finds ground.
constexpr ModeRow kEnableSwimming{"player mode EnableSwimmingMode", Tri::Off,
    {Sw(Part::Flying, Off), Sw(Part::Combat, Off), Sw(Part::Movement, Off), Sw(Part::Shooting, Off),
     Sw(Part::Swimming, On), Sw(Part::Gun, Off)},
    "IsFlying", S::Swimming, C::Swimming, true, false, true, Tri::Keep, Tri::Off, false};
// Unlike flying, gravity goes off at the end, after the switches, the camera and root motion. The
// matching row for leaving turns it back on at that same late point.
constexpr ModeRow kEnableClimbing{"player mode EnableClimbingMode", Tri::Keep,
    {Sw(Part::Combat, Off), Sw(Part::Movement, Pre), Sw(Part::Shooting, Off), Sw(Part::Gun, Off), Sw(Part::Climbing, On)},
    nullptr, S::WallClimbing, C::TPWallClimbing, false, false, true, Tri::Off, Tri::Keep, true};
// The one row that also puts the unit state back to IDLE. WebHittedToWallRoutine tests that state
// for Climbing, so a state left at Climbing would stop the next wall hit from entering the mode.
constexpr ModeRow kDisableClimbing{"player mode DisableClimbingMode", Tri::Keep,
    {Sw(Part::Combat, On), Sw(Part::Movement, On), Sw(Part::Shooting, Off), Sw(Part::Gun, Off), Sw(Part::Climbing, Off)},
    nullptr, S::TPCombatMode, C::TPSimpleCamera, true, true, true, Tri::On, Tri::Keep, true};

// Maps a part to its component in the registry. Gun and SavedGun have no component and give null
// here; RunSwitch deals with them before it asks. A new component part needs a case here, or its
// step silently does nothing.
engine::Component* PartOf(PlayerCharacterScriptsContainer* p, Part part) {
    switch (part) {
        case Part::Combat: return p->playerCombat.get();
        case Part::Movement: return p->playerMovement.get();
        case Part::Shooting: return p->shootingController.get();
        case Part::Flying: return p->playerFlyingController.get();
        case Part::Swimming: return p->playerSwimmingController.get();
        case Part::Climbing: return p->wallClimbingController.get();
        default: return nullptr;
    }
}

// Carries out one step; the registry must not be null. Gun becomes a hide flag on the weapon rack,
// and SavedGun writes -1 whatever its act says. PreDisable has a meaning just for Movement: on
// another component it would act like Off, since the last line enables for On alone.
void RunSwitch(PlayerCharacterScriptsContainer* p, const Step& step) {
    switch (step.part) {
        case Part::Gun: HideGun(p, step.act != Act::On); return;
        case Part::SavedGun: PlayerPrefsHandler::SetCurrentSelectedGun(-1); return;
        case Part::Movement:
            if (step.act == Act::PreDisable) {
                PreDisableMovement(p);
                return;
            }
            break;
        default: break;
    }
    if (engine::Component* c = PartOf(p, step.part)) c->SetEnabled(step.act == Act::On);
}

}  // namespace player_modes

using namespace player_modes;

// Runs one row from top to bottom. The player state must be set before RequestPanel, because the
// display picks the panel from it, and the report comes last so that it records the finished mode.
// Entering flight, for example: gravity off, combat off, movement pre-disabled, shooting off, gun
// hidden, flying on, then state, camera and panel, root motion off, jet pack shown, report.
void PlayerAdvanceController::ApplyMode(const ModeRow& row) {
    if (row.gravityFirst != Tri::Keep) SetGravity(row.gravityFirst == Tri::On);
    PlayerCharacterScriptsContainer* p = Registry();
    if (p) {
        // The order of the row is the order of the switches, so moving an entry in the table
        // changes which component stops or starts first.
        for (const Step& step : row.switches) {
            if (step.part == Part::None) break;
            RunSwitch(p, step);
        }
    } else if (row.logsWithoutRegistry) {
        // Just an error in the log: the player state, the camera state and the panel below are
        // still changed without a registry.
        engine::Log::Error(this, kNoRegistry);
    }
    if (row.boolCleared) SetAnimatorBool(row.boolCleared, false);
    SetPlayerState(row.state);
    SetCameraState(row.camera, row.resetCamera);
    RequestPanel();
    if (row.unitIdle && p)
        if (UnitState* unit = p->unitState.get()) unit->SetState(UNITSTATE::IDLE);
    SetApplyRootMotion(row.rootMotion);
    if (row.gravityLast != Tri::Keep) SetGravity(row.gravityLast == Tri::On);
    if (row.jetPack != Tri::Keep && p) ShowJetPack(p, row.jetPack == Tri::On);
    ReportPlayer(row.report);
}

void PlayerAdvanceController::EnableShootingMode() { ApplyMode(kEnableShooting); }
void PlayerAdvanceController::DisableShootingMode() { ApplyMode(kDisableShooting); }
void PlayerAdvanceController::EnableFlyingMode() { ApplyMode(kEnableFlying); }
void PlayerAdvanceController::DisableFlyingMode() { ApplyMode(kDisableFlying); }
void PlayerAdvanceController::EnableSwimmingMode() { ApplyMode(kEnableSwimming); }
void PlayerAdvanceController::EnableClimbingMode() { ApplyMode(kEnableClimbing); }
void PlayerAdvanceController::DisableClimbingMode() { ApplyMode(kDisableClimbing); }

// Not a row: its own steps, then close combat through DisableShootingMode.
void PlayerAdvanceController::DisableSwimmingMode() {
    // Gravity and the "IsSwimming" bool are handled here because the shooting row that follows
    // leaves both alone. The swimming component is also switched off before close combat comes
    // back. Two reports result, one from DisableShootingMode and one from this method.
    SetGravity(true);
    SetAnimatorBool("IsSwimming", false);
    if (PlayerCharacterScriptsContainer* p = Registry())
        if (engine::Component* swimming = p->playerSwimmingController.get()) swimming->SetEnabled(false);
    DisableShootingMode();
    ReportPlayer("player mode DisableSwimmingMode");
}

// ---------------------------------------------------------------- after the updates

void PlayerAdvanceController::AfterUpdates() {
    ApplyLayerRequest();
    ReportSpeed();
}

// Applies a request for animator layers, made by setting layerWeightSetted to false after filling
// in the layers, the animator state and the root motion. Since this runs after the updates, its
// root motion value replaces one that a mode change wrote earlier in the same frame.
void PlayerAdvanceController::ApplyLayerRequest() {
    if (layerWeightSetted) return;
    // Marked as done at once; the loop below takes that back when it had to zero a layer.
    layerWeightSetted = true;
    SetApplyRootMotion(doApplyRootMotion);
    if (UnitAnimator* hub = Hub()) hub->SetAnimatorInt("PlayerState", static_cast<int>(stateToSetToAnimator));

    PlayerCharacterScriptsContainer* registry = Registry();
    engine::Animator* animator = registry ? registry->animator.get() : nullptr;
    if (!animator) return;
    // A controller with fewer layers than the registry says has nothing to weigh beyond them.
    const int layers = std::min(registry->totalNumberOfAnimatorLayers, animator->layerCount());
    // Starts at 1, so layer 0 keeps its weight. With layersToEnable holding 2 and four layers, 2
    // gets weight 1 while 1 and 3 are zeroed if they were not zero. In that case the request stays
    // open for another pass, and it closes once a pass finds the unwanted layers already at 0.
    for (int layer = 1; layer < layers; ++layer) {
        if (std::find(layersToEnable.begin(), layersToEnable.end(), layer) != layersToEnable.end()) {
            animator->SetLayerWeight(layer, 1.f);
        } else if (animator->GetLayerWeight(layer) != 0.f) {
            // Zeroed now; the next pass looks again.
            layerWeightSetted = false;
            animator->SetLayerWeight(layer, 0.f);
        }
    }
}

// Sends the length of the whole velocity, vertical part included, in the four states listed. In
// the other states, swimming among them, nothing is sent from here.
void PlayerAdvanceController::ReportSpeed() {
    GameObjectsContainer* scene = Registered<GameObjectsContainer>();
    if (!scene) return;
    switch (scene->CurrentPlayer().State()) {
        case CurrentPlayerStateEnum::TPCombatMode:
        case CurrentPlayerStateEnum::TPShootingMode:
        case CurrentPlayerStateEnum::WallClimbing:
        case CurrentPlayerStateEnum::Flying:
            break;
        default:
            return;
    }
    // The spawner, when there is one, keeps it.
    if (engine::Rigidbody* body = Body())
        GameSignals::PlayerSpeedReported().Invoke(engine::Magnitude(body->velocity()));
}

// ---------------------------------------------------------------- turning

engine::Quaternion PlayerAdvanceController::YawOnly(const engine::Quaternion& rotation,
                                                    const engine::Quaternion& fallback) {
    // Keeping just w and y leaves the turn about the up axis; dividing by the length makes it a
    // unit rotation again. A 90 degree yaw with a 60 degree pitch is about (0.61, 0.35, 0.61,
    // -0.35) in w, x, y, z order. Kept are 0.61 and 0.61, length 0.87, which become 0.71 and 0.71:
    // the plain 90 degree yaw.
    engine::Quaternion yaw(rotation.w, 0.f, rotation.y, 0.f);
    const float length = glm::length(yaw);
    // Pitched or rolled half a turn, there is no yaw left to keep.
    if (!std::isfinite(length) || length < 1e-4f) return fallback;
    return yaw / length;
}

// Turns the character to face a direction, at once when forced and otherwise by part of the
// remaining angle on each call. The direction may point up or down, since the final YawOnly drops
// the tilt and keeps the character upright. The other turning methods all end here.
void PlayerAdvanceController::TurnToTargetDirection(const engine::Vector3& targetDirection, bool doForcefully,
                                                    float turnSpeed) {
    engine::Transform* t = transform();
    const engine::Quaternion current = t->rotation();
    // Nowhere to face (a target at the player's own feet): keep facing as before.
    if (!(engine::SqrMagnitude(targetDirection) > 0.f)) return;
    const engine::Quaternion look = engine::LookRotation(targetDirection, engine::Vec3::up);
    engine::Quaternion next = look;
    if (!doForcefully) {
        // With turnSpeed 5 and a physics step of 0.02 s the factor is 5 * 3 * 0.02 = 0.3, so each
        // call covers 30 percent of what is left. The fixed step is used whatever the caller, so
        // the turning rate depends on how often this is called.
        const float blend = engine::Mathf::Clamp01(turnSpeed * 3.f * engine::Time::fixedDeltaTime());
        // A factor that is not finite counts as 0 and leaves the rotation unturned, so that no
        // invalid number gets into the transform.
        next = glm::slerp(current, look, std::isfinite(blend) ? blend : 0.f);
    }
    t->SetRotation(YawOnly(next, current));
}

namespace {
// Gives a unit vector, or zero for one too short to normalize without dividing by almost nothing.
// Zero then makes TurnToTargetDirection return early. The vertical part is not removed here.
engine::Vector3 FlatOrZero(const engine::Vector3& d) {
    return glm::length(d) < 0.00001f ? engine::Vec3::zero : glm::normalize(d);
}
}  // namespace

void PlayerAdvanceController::TurnToTargetDirection(const engine::Transform* target, bool doForcefully,
                                                    float turnSpeed) {
    if (!target) return;
    TurnToTargetDirection(FlatOrZero(target->position() - transform()->position()), doForcefully, turnSpeed);
}

// Takes the direction from the rig's offset forward transform, not from the camera itself; without
// a rig or that transform the facing stays.
void PlayerAdvanceController::TurnTowardsCameraDirection(bool doForcefully, float turnSpeed) {
    CM_CameraController* rig = CM_CameraController::Instance();
    engine::Transform* forward = rig ? rig->cameraForwardTransformWithOffset.get() : nullptr;
    if (!forward) return;
    TurnToTargetDirection(FlatOrZero(forward->forward()), doForcefully, turnSpeed);
}

// The threshold is compared with the squared horizontal speed, which saves a root: 0.2 means
// turning starts above about 0.45 units per second, and the 10 set by a stumble means above about
// 3.2. The turn is always the gradual one, because the force flag is not used.
void PlayerAdvanceController::TurnToRigidBodyDirection(float rigidBodyVelocityRotationThreashhold,
                                                       bool /*doForcefully*/, float turnSpeed) {
    engine::Rigidbody* body = Body();
    if (!body) return;
    const engine::Vector3 v = body->velocity();
    if (v.x * v.x + v.z * v.z > rigidBodyVelocityRotationThreashhold)
        TurnToTargetDirection(engine::SafeNormalize(v), false, turnSpeed);
}

// ---------------------------------------------------------------- the phone

void PlayerAdvanceController::TakeMobileOutOfPocket() {
    // The flag changes before the signal goes out, so a listener that reads it already sees the
    // phone in use. MobileButtonAction relies on the same flag to choose the direction of the next
    // press.
    if (GameStateController* state = GameStateController::Instance()) state->isUsingMobilePhone = true;
    GameSignals::MobileTakenOutOfPocket().Invoke();
    PlayerCharacterScriptsContainer* p = Registry();
    if (engine::Animator* animator = p ? p->animator.get() : nullptr) {
        // The layer is weighted just when the animator has it, as an index past the last layer
        // would not be valid; the bool is set in either case.
        if (animator->layerCount() > kPhoneLayer) animator->SetLayerWeight(kPhoneLayer, 1.f);
        animator->SetBool("IsUsingPhone", true);
    }
    if (engine::GameObject* mesh = p ? p->mobilePhoneMesh.get() : nullptr) mesh->SetActive(true);
    GameSignals::MapInteractionRequested().Invoke(false);
}

void PlayerAdvanceController::PutMobileBackInPocket() {
    if (GameStateController* state = GameStateController::Instance()) state->isUsingMobilePhone = false;
    GameSignals::MobilePutBackInPocket().Invoke();
    PlayerCharacterScriptsContainer* p = Registry();
    if (engine::Animator* animator = p ? p->animator.get() : nullptr) {
        if (animator->layerCount() > kPhoneLayer) animator->SetLayerWeight(kPhoneLayer, 0.f);
        animator->SetBool("IsUsingPhone", false);
    }
    if (engine::GameObject* mesh = p ? p->mobilePhoneMesh.get() : nullptr) mesh->SetActive(false);
    // Map interaction, turned off while the phone is out, is allowed again as the last step, after
    // the pose and the mesh are back.
    GameSignals::MapInteractionRequested().Invoke(true);
}

void PlayerAdvanceController::MobileButtonAction() {
    GameStateController* state = GameStateController::Instance();
    if (state && state->isUsingMobilePhone)
        PutMobileBackInPocket();
    else
        TakeMobileOutOfPocket();
}

// Changes just the talking pose. The phone itself stays out, with its layer and mesh, until
// PutMobileBackInPocket runs; CallRejected clears the same bool.
void PlayerAdvanceController::CallAccepted() {
    if (UnitAnimator* hub = Hub()) hub->SetAnimatorBool("IsTalkingOnPhone", true);
}

void PlayerAdvanceController::CallRejected() {
    if (UnitAnimator* hub = Hub()) hub->SetAnimatorBool("IsTalkingOnPhone", false);
}

// ---------------------------------------------------------------- death

void PlayerAdvanceController::Death(bool /*isDamageByPlayer*/) {
    // Announces the failure, sets the death time scale and shows the panel, then stops the
    // character and schedules the restart. Combat is told of the death in each mode; the branch
    // for an active flying controller comes on top of that.
    GameSignals::LevelFailedByDeath().Invoke();
    if (TimeManager* time = TimeManager::Instance()) time->targetFrameRateAfterSlowMotion = kDeathTimeScale;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* panel = ui->playerDeathWastedPanel.get()) panel->SetActive(true);

    PlayerCharacterScriptsContainer* p = Registry();
    // A ragdoll thrown from a vehicle must not get up again once the player is dead.
    if (PlayerRagdollController* ragdoll = p ? p->playerRagdollController.get() : nullptr) ragdoll->CancelWakeUp();
    if (PlayerCombat* combat = p ? p->playerCombat.get() : nullptr) combat->Death();
    PlayerFlyingController* flying = p ? p->playerFlyingController.get() : nullptr;
    if (flying && flying->isActiveAndEnabled()) {
        // In flight the player is detached from its parent before the flying controller's own
        // death and the ragdoll, so a moving parent no longer carries the body along.
        transform()->SetParent(nullptr);
        flying->Death();
        if (PlayerRagdollController* ragdoll = p->playerRagdollController.get()) ragdoll->EnableDeathFinalRagdoll();
    }
    ReportPlayer("player died");
    // The delay runs in real time, so the time scale set above does not stretch the wait.
    ScheduleRestart();
}

void PlayerAdvanceController::ScheduleRestart() {
    // The lambda captures nothing, so it can still run after this component is gone. For the same
    // reason it sends null, whereas the fallback routine, which depends on this component, sends
    // its own object.
    auto restart = [] { GameSignals::RestartRequested().Invoke(nullptr); };
    // The scene's timer host outlives a character that goes limp or is parked.
    if (CoroutineExtensions* host = CoroutineExtensions::Instance())
        host->ReturnEventAfterTime_RealTime(kRestartDelay, restart);
    else
        StartCoroutine(RestartAfterRealTime());
}

engine::Routine PlayerAdvanceController::RestartAfterRealTime() {
    co_await engine::WaitForSecondsRealtime(kRestartDelay);
    GameSignals::RestartRequested().Invoke(gameObject());
}

void PlayerAdvanceController::PlayerDeathInCar(const engine::Vector3& positionToSet) {
    PlayerCharacterScriptsContainer* p = Registry();
    if (HealthSystem* health = p ? p->healthSystem.get() : nullptr) {
        // Twice the maximum, without overflowing for a huge one.
        const int64_t twice = std::clamp<int64_t>(2 * static_cast<int64_t>(health->MaxHp), 0,
                                                  std::numeric_limits<int32_t>::max());
        // A maximum of 100 takes off 200, enough to empty a full bar. A maximum of 2000000000
        // would double past the 32-bit range and is held at 2147483647, and a negative one gives
        // 0.
        health->SubstractHealth(static_cast<int32_t>(twice), false);
    }
    // One unit above the given point, so the body starts clear of it before the ragdoll takes
    // over.
    transform()->SetPosition(positionToSet + engine::Vector3(0, 1, 0));
    if (PlayerRagdollController* ragdoll = p ? p->playerRagdollController.get() : nullptr)
        ragdoll->EnableDeathFinalRagdoll();
    transform()->SetParent(nullptr);
}

// ---------------------------------------------------------------- the web aim, web hits and stumbling

namespace {
const engine::Color kWebRed{1, 0, 0, 1};
const engine::Color kWebWhite{1, 1, 1, 1};
const engine::Color kWebGreen{0, 1, 0, 1};
const engine::Color kWebCyan{0, 1, 1, 1};
}  // namespace

void PlayerAdvanceController::FixedUpdate() { WebAim(); }

void PlayerAdvanceController::SetWebButtonColor(const engine::Color& colour) {
    GameSignals::ThrowWebButtonColorRequested().Invoke(colour);
}

// Casts a ray from the camera along its view on each physics step and turns the result into a
// button colour, a permission to shoot and a stored target. White stands for a usable wall, green
// for a vehicle or an enemy, cyan for a draggable object, and red for no throw.
void PlayerAdvanceController::WebAim() {
    GameStateController* state = Registered<GameStateController>();
    // For one second after climbing stops, the web is locked and no ray is cast, so the player
    // cannot shoot straight back to the wall just left.
    if (state && engine::Time::time() < state->lastClimbingStopTime + 1.f) {
        SetWebButtonColor(kWebRed);
        state->canShootWeb = false;
        return;
    }
    GameObjectsContainer* scene = Registered<GameObjectsContainer>();
    // Drops the water flag as soon as the player is in a state other than Swimming. This comes
    // before the checks for web and camera, so it works without either.
    if (state && state->isGoingIntoWater && scene &&
        scene->CurrentPlayer().State() != CurrentPlayerStateEnum::Swimming)
        state->isGoingIntoWater = false;

    PlayerCharacterScriptsContainer* p = Registry();
    Grappling* web = p ? p->grapplingComponent.get() : nullptr;
    CM_CameraController* rig = Registered<CM_CameraController>();
    engine::Camera* camera = rig ? rig->mainCamera.get() : nullptr;
    if (!web || !camera) return;
    const engine::Transform* eye = camera->transform();
    // A miss keeps the colour and the last target: the button throws at what it found last.
    if (!engine::Physics::Raycast(eye->position(), eye->forward(), hit, web->maxGrappleDistance, web->whatIsGrappleable))
        return;
    engine::Transform* target = hit.transform;
    if (!target) return;
    const std::string& tag = target->tag();
    if (tag == "Wall") {
        // A wall whose surface normal is not accepted for climbing refuses the throw. The stored
        // target stays what it was, because the fields are written at the end, after a hit has
        // been accepted.
        if (!WallClimbingController::CheckNormals(hit.normal)) {
            SetWebButtonColor(kWebRed);
            if (state) state->canShootWeb = false;
            return;
        }
        SetWebButtonColor(kWebWhite);
    } else if (tag == "Vehicle" || tag == "Enemy") {
        SetWebButtonColor(kWebGreen);
    } else if (tag == "Drageable") {
        SetWebButtonColor(kWebCyan);
    } else {
        SetWebButtonColor(kWebRed);
        if (state) state->canShootWeb = false;
        return;
    }
    // Compared before the field is overwritten, so a note is written when the target changes and
    // not on each physics step spent aiming at the same object.
    if (currentlyHittedTransform.get() != target)
        PlayerReport::Note("web target found", {{"target", target->gameObject()->name}, {"tag", tag},
                                                {"point", {hit.point.x, hit.point.y, hit.point.z}}});
    // Transform, normal and point are replaced together so that they describe one and the same
    // hit.
    currentlyHittedTransform = target;
    hittedNormal = hit.normal;
    hittedPosition = hit.point;
    if (state) state->canShootWeb = true;
}

void PlayerAdvanceController::WebHittedToWall() { StartCoroutine(WebHittedToWallRoutine()); }

void PlayerAdvanceController::WebHittedToDrageable() { StartCoroutine(WebHittedToDrageableRoutine()); }

engine::Routine PlayerAdvanceController::WebHittedToWallRoutine() {
    co_await engine::WaitForSeconds(0.15f);
    if (UnitAnimator* hub = Hub()) hub->SetAnimatorTrigger("IsWebHittedWall");
    PlayerCharacterScriptsContainer* p = Registry();
    UnitState* unit = p ? p->unitState.get() : nullptr;
    // The state is read after the wait, since climbing may have begun in the meantime; entering
    // again would repeat the whole mode change. A missing unit state counts as not climbing.
    if (!unit || unit->currentState != UNITSTATE::Climbing) EnableClimbingMode();
}

namespace {

// The K values scale the unit direction towards the player and the lift values push straight up.
// The light pair is used for three small pushes, the strong pair for the final one. They are
// applied as velocity changes, so the mass of the target does not weaken them.
struct PullStrength {
    float lightK, lightLift, strongK, strongLift;
};

// An enemy goes limp first and is pulled by its pelvis; without a brain or a pelvis body it
// is pulled by its own body.
engine::Rigidbody* EnemyPullBody(engine::GameObject* enemy, engine::Rigidbody* own) {
    if (auto* brain = enemy->GetComponent<ICharacterBrain>()) brain->DisableRagdollComplete(true);
    auto* parts = enemy->GetComponent<AICharacterScriptsContainer>();
    engine::Transform* pelvis = parts ? parts->pelvisTransform.get() : nullptr;
    engine::Rigidbody* pelvisBody = pelvis ? pelvis->GetComponent<engine::Rigidbody>() : nullptr;
    return pelvisBody ? pelvisBody : own;
}

}  // namespace

// Plays the pull, waits 0.65 seconds in two parts, then drags the target towards the player with
// three light pushes and a strong one. The target is read after both waits, so it is the one
// WebAim holds at that moment. Each way out stops the grapple if there is one, otherwise the web
// would stay attached.
engine::Routine PlayerAdvanceController::WebHittedToDrageableRoutine() {
    co_await engine::WaitForSeconds(0.15f);
    if (UnitAnimator* hub = Hub()) hub->SetAnimatorTrigger("IsWebHittedObject");
    co_await engine::WaitForSeconds(0.5f);
    PlayerCharacterScriptsContainer* p = Registry();
    Grappling* web = p ? p->grapplingComponent.get() : nullptr;
    engine::Transform* target = currentlyHittedTransform.get();
    if (!target) {
        if (web) web->StopGrapple();
        co_return;
    }
    engine::Vector3 direction = transform()->position() - target->position();
    // Points from the target to the player, so a positive force pulls. When both are at the same
    // place it is zero, and just the lift remains.
    direction = engine::Magnitude(direction) < 0.00001f ? engine::Vec3::zero : glm::normalize(direction);
    rigidbodyOfHittedDragable = target->GetComponent<engine::Rigidbody>();
    if (!rigidbodyOfHittedDragable) {
        if (web) web->StopGrapple();
        co_return;
    }
    engine::GameObject* object = target->gameObject();
    const std::string tag = target->tag();
    // These values serve targets that are neither an enemy nor a vehicle, such as draggable
    // objects. The two branches below replace them.
    PullStrength strength{5.f, 2.f, 30.f, 5.f};
    engine::Rigidbody* pushed = rigidbodyOfHittedDragable.get();
    if (tag == "Enemy") {
        pushed = EnemyPullBody(object, pushed);
        strength = {10.f, 5.f, 150.f, 30.f};
    } else if (tag == "Vehicle") {
        auto* vehicle = object->GetComponent<VehicleScriptsContainer>();
        // Sent before the first push, so listeners can react to the fallen bike before it is
        // pulled.
        if (vehicle && vehicle->vehicleType == VehicleType::TwoWheeler) GameSignals::BikeKnockedOver().Invoke(vehicle);
        strength = {5.f, 2.f, 50.f, 5.f};
    }
    // Kept in the weak member from here on: the body may be destroyed during the waits, and the
    // reference is checked again before each push.
    rigidbodyOfHittedDragable = pushed;
    PlayerReport::NoteAbout("web pulled", object, {{"tag", tag}, {"strongPush", strength.strongK}});
    // One light push per frame. For an enemy the four pushes add up to 3 * 10 + 150 = 180 towards
    // the player and 3 * 5 + 30 = 45 upwards; for a vehicle it is 65 and 11, if nothing else
    // changes the speed.
    for (int i = 0; i < 3; ++i) {
        if (engine::Rigidbody* body = rigidbodyOfHittedDragable.get())
            body->AddForce(direction * strength.lightK + engine::Vector3(0, strength.lightLift, 0),
                           engine::ForceMode::VelocityChange);
        co_await engine::WaitForEndOfFrame();
    }
    if (engine::Rigidbody* body = rigidbodyOfHittedDragable.get())
        body->AddForce(direction * strength.strongK + engine::Vector3(0, strength.strongLift, 0),
                       engine::ForceMode::VelocityChange);
    co_await engine::WaitForSeconds(0.15f);
    if (web) web->StopGrapple();
    if (engine::Transform* pulled = currentlyHittedTransform.get()) PlayerReport::NoteAbout("web pull ended", pulled->gameObject());
}

// Makes player and enemy stumble when they bump into each other. The wait between collisions is
// tested first, then that the other object is an enemy, that the unit's state is listed in
// BumpedStates, and that the last attack is at least two seconds old. An empty BumpedStates list
// therefore turns stumbling off.
void PlayerAdvanceController::OnCollisionEnter(const engine::Collision& collision) {
    const float now = engine::Time::time();
    if (now < lastCollisionTime + maxWaitTimeBetweenCollision) return;
    // Stamped before the enemy test, so a contact with something else that gets this far also
    // starts the wait.
    lastCollisionTime = now;
    // A collider on a child reports through its rigidbody, whose object carries the tag and the
    // brain looked for below.
    engine::GameObject* other = collision.rigidbody ? collision.rigidbody->gameObject() : collision.gameObject;
    if (!other || !other->CompareTag("Enemy")) return;
    PlayerCharacterScriptsContainer* p = Registry();
    UnitState* unit = p ? p->unitState.get() : nullptr;
    PlayerCombat* combat = p ? p->playerCombat.get() : nullptr;
    if (!unit || std::find(BumpedStates.begin(), BumpedStates.end(), unit->currentState) == BumpedStates.end()) return;
    if (combat && now - combat->LastAttackTime() < 2.f) return;
    // Drawn once and handed to both sides, so that the enemy and the player use the same variant.
    const int hitIndexBumped = engine::Random::Range(0, 2);
    // The brain is on the body it was found on: the player stumbles against that body either way.
    if (auto* brain = other->GetComponent<ICharacterBrain>()) brain->BumpedIntoCharacter(transform(), hitIndexBumped);
    BumpedIntoCharacter(other->transform(), hitIndexBumped);
}

// Picks the animation index from the angle between the target's forward and the direction to the
// player, signed about the target's up axis. An angle of 45 gives 12 and -30 gives 11. The rest
// gives 13: 170, for example, but also exactly 0 and exactly 100 either way.
int PlayerAdvanceController::BumpedHitIndex(const engine::Transform& target, const engine::Vector3& toward) {
    const float angle = engine::SignedAngle(target.forward(), toward, target.up());
    if (angle > 0.f && angle < 100.f) return 12;
    if (angle < 0.f && angle > -100.f) return 11;
    return 13;
}

// Plays the player's side of a stumble against the target: animator values, unit state and sound.
// The enemy's side is started separately through its brain, in OnCollisionEnter.
void PlayerAdvanceController::BumpedIntoCharacter(engine::Transform* target, int hitIndexBumped) {
    UnitAnimator* hub = Hub();
    if (hub) hub->SetAnimatorTrigger("Hit");
    if (!target) {
        engine::Log::Error(this, "Target GameObject is not assigned.");
        return;
    }
    // The direction runs from the target to the player, so the index tells on which side of the
    // target the player stands, not how the player is facing.
    const int index = BumpedHitIndex(*target, transform()->position() - target->position());
    PlayerCharacterScriptsContainer* p = Registry();
    // The stumble must not turn the player round; it eases back to 0.2.
    if (PlayerMovement* movement = p ? p->playerMovement.get() : nullptr)
        movement->rigidBodyVelocityRotationThreashhold = 10.f;
    if (hub) {
        hub->SetAnimatorFloat("HitIndex", static_cast<float>(index));
        hub->SetAnimatorFloat("HitIndexBumped", static_cast<float>(hitIndexBumped));
    }
    if (UnitState* unit = p ? p->unitState.get() : nullptr) unit->SetState(UNITSTATE::BumpedIntoCharacter);
    GlobalAudioPlayer::PlaySFX("BumpedSounds");
    PlayerReport::Note("player stumbled", {{"hitIndex", index}, {"bumped", target->gameObject()->name}});
}
