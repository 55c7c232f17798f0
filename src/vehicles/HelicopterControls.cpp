/*
 * Flies a helicopter and carries it through damage to its wreck. Update casts the ground ray and
 * passes the result to SetIsGrounded; FixedUpdate then turns the input into a direction for Move,
 * which sets velocity, rotation and parking according to isGrounded. Hits and collisions only take
 * health off healthSystem; its events, subscribed in OnEnable, come back as OnHealthChange and
 * Death. Heavy damage starts a delayed routine that ends in Destroyed, whereas Death alone leaves
 * the helicopter in place. The pilot has to be taken out before the object is switched off.
 */
#include "vehicles/HelicopterControls.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerRagdollController.hpp"
#include "population/AIVehicle.hpp"
#include "population/CreateAI.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/DriveVehicle.hpp"
#include "vehicles/VehicleExplosionForce.hpp"
#include "vehicles/VehicleReport.hpp"
#include "weapons/Drakmor/WeaponController.hpp"
#include "weapons/OstrevoObjectPool.hpp"

#include <cmath>

namespace {
using engine::Quaternion;
using engine::Vector3;

// Only the heading of a rotation: its pitch and roll parts dropped.
Quaternion HeadingOf(const Quaternion& q) {
    // Keeping only w and y leaves a turn about the vertical axis, which must be scaled back to
    // unit length. When both are near zero, as after a half roll, there is no heading to keep and
    // the identity is returned instead of dividing by zero.
    Quaternion h{q.w, 0, q.y, 0};
    const float n = std::sqrt(h.w * h.w + h.y * h.y);
    if (n < 1e-6f) return Quaternion{1, 0, 0, 0};
    return Quaternion{h.w / n, 0, h.y / n, 0};
}

// Signed degrees in -180..180.
float Signed(float degrees) { return degrees > 180.f ? degrees - 360.f : degrees; }
}  // namespace

SKY_DEFINE_COMPONENT(HelicopterControls) {
    using H = HelicopterControls;
    r.Field("rb", &H::rb);
    r.Field("animator", &H::animator);
    r.Field("walkSpeed", &H::walkSpeed);
    r.Field("runSpeed", &H::runSpeed);
    r.Field("speedChangeDelta", &H::speedChangeDelta);
    r.Field("turnSpeed", &H::turnSpeed);
    r.Field("sitPoint", &H::sitPoint);
    r.Field("cameraLookAtTarget", &H::cameraLookAtTarget);
    r.Field("vehicleStatus", &H::vehicleStatus);
    r.Field("weaponController", &H::weaponController);
    r.Field("tiltAngle", &H::tiltAngle);
    r.Field("forwardTiltAngle", &H::forwardTiltAngle);
    r.Field("groundCheckDistance", &H::groundCheckDistance);
    r.Field("groundLayer", &H::groundLayer);
    r.Field("transformToThrowRayCast", &H::transformToThrowRayCast);
    r.Field("healthSystem", &H::healthSystem);
    r.Field("hitAnimator", &H::hitAnimator);
    r.Field("OnDeathKillCountToAdd", &H::OnDeathKillCountToAdd);
    r.Field("maxWaitTimeBetweenCollision", &H::maxWaitTimeBetweenCollision);
    r.Field("smokeObjectList", &H::smokeObjectList);
    r.Field("destroyedVehicleEffectNumber", &H::destroyedVehicleEffectNumber);
    r.Method("IfPlayerIsInVehicleThenKillItFirst", &H::IfPlayerIsInVehicleThenKillItFirst);
    r.Method("SetGravity", &H::SetGravity);
}

// ---------------------------------------------------------------- damage

void HelicopterControls::Hit(float damage, bool isDamageByPlayer, engine::GameObject* /*inflictor*/,
                             const engine::Vector3& /*pointOfHit*/, bool /*doKnockBack*/) {
    // Only the amount and the player flag count here. Without a health system the hit animation is
    // still requested.
    if (HealthSystem* health = healthSystem.get()) health->SubstractHealth(damage, isDamageByPlayer);
    AIVehicleAdvanceController::PlayHitReaction(hitAnimator.get());
}

void HelicopterControls::Hit(const DamageObject& DO, bool isDamageByPlayer) {
    // The blow's damage depends on the health percentage before the blow, so it is worked out
    // before anything is subtracted.
    if (HealthSystem* health = healthSystem.get())
        health->SubstractHealth(AIVehicleAdvanceController::BlowDamage(DO, health->CurrentHpPercentage()), isDamageByPlayer);
    AIVehicleAdvanceController::PlayHitReaction(hitAnimator.get());
}

void HelicopterControls::IfPlayerIsInVehicleThenKillItFirst() {
    // This check also makes repeated calls harmless: the status becomes EmptyOn below, so the
    // pilot dies once even though both Death and PostExtremeDamage come through here.
    if (vehicleStatus != VehicleStatus::Player) return;
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    // Out of the seat first: the helicopter's object goes away with whatever sits under it.
    DropPlayerAboard();
    vehicleStatus = VehicleStatus::EmptyOn;
    if (PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr)
        mode->PlayerDeathInCar(transform()->position());
}

void HelicopterControls::DropPlayerAboard() {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    DriveVehicle* drive = player ? player->driveVehicle.get() : nullptr;
    if (!drive) return;
    // While boarding, the player may not be parented to the helicopter yet, so the boarding flag
    // and its target are checked as well as the hierarchy.
    const bool boarding = (drive->gettingOnCopter && drive->helicopterControls.get() == this);
    bool under = false;
    // Walks from the player's driving component up to the root; meeting this transform at any
    // depth means the player is aboard.
    for (const engine::Transform* t = drive->transform(); t; t = t->parent())
        if (t == transform()) under = true;
    if (boarding || under) drive->DetachFromVehicle();
}

void HelicopterControls::OnEnable() {
    HealthSystem* health = healthSystem.get();
    // listened_ remembers the health system already subscribed to, so enabling twice does not add
    // the listeners twice and handle each hit double.
    if (!health || health == listened_) return;
    health->onDeath.AddListener([this](bool byPlayer) { Death(byPlayer); }, this);
    health->onHealthChnageLocalEvent.AddListener([this](float amount, bool byPlayer) { OnHealthChange(amount, byPlayer); },
                                                 this);
    listened_ = health;
}

void HelicopterControls::OnDisable() {
    if (HealthSystem* health = healthSystem.get(); health && health == listened_) {
        // The listeners were added with this object as their owner, which is how they are found
        // again here. Clearing listened_ afterwards lets the next OnEnable subscribe anew.
        health->onDeath.RemoveListeners(this);
        health->onHealthChnageLocalEvent.RemoveListeners(this);
    }
    listened_ = nullptr;
}

void HelicopterControls::EnableSmokeEffect(SmokeEffectType type) {
    const size_t index = static_cast<size_t>(type);
    // A stage with no entry in the list, or an empty one, is skipped.
    if (index < smokeObjectList.size())
        if (engine::GameObject* smoke = smokeObjectList[index].get()) smoke->SetActive(true);
}

void HelicopterControls::OnHealthChange(float amount, bool byPlayer) {
    HealthSystem* health = healthSystem.get();
    if (!health) return;
    // Each stage fires once, guarded by its own flag. A single heavy hit can pass both limits: a
    // drop from 80 to 20 percent lights both smoke effects and starts the countdown in the same
    // call.
    const int percentage = health->CurrentHpPercentage();
    // The helicopter smokes but keeps flying: no crash of the physics here.
    if (percentage < 70 && !isCrashedEventSent) {
        EnableSmokeEffect(SmokeEffectType::Crashed);
        isCrashedEventSent = true;
        VehicleReport::Note("helicopter crashed", gameObject(), Detail());
    }
    if (percentage <= 24 && !isVehicleExtremelyDamagedEventSent) {
        EnableSmokeEffect(SmokeEffectType::ExtremelyDamaged);
        isVehicleExtremelyDamagedEventSent = true;
        VehicleReport::Note("helicopter smoking", gameObject(), Detail());
        // The player flag of the hit that crossed the limit travels with the routine and decides
        // who is credited with the final blow 4 seconds later.
        if (!isVehicleDestroyedEventSent && !PostExtremeDamageCoroutine.IsRunning())
            PostExtremeDamageCoroutine = StartCoroutine(PostExtremeDamage(byPlayer));
    }
    // The number shown is cut to whole points, so 12.7 appears as "-12", placed 1.5 units above
    // the helicopter.
    if (byPlayer)
        GameSignals::DamageTextRequested().Invoke("-" + std::to_string(static_cast<int>(amount)),
                                                  transform()->position() + engine::Vector3(0, 1.5f, 0),
                                                  engine::Color(1, 1, 1, 1));
}

engine::Routine HelicopterControls::PostExtremeDamage(bool byPlayer) {
    co_await engine::WaitForEndOfFrame();
    // Frame times are added up until they reach 4 seconds, so the real wait overshoots by up to
    // one frame.
    float waited = 0;
    while (waited < 4.f) {
        co_await engine::WaitForEndOfFrame();
        waited += engine::Time::deltaTime();
    }
    // The pilot goes first, while the helicopter is still active and its position can serve as the
    // place of death. Then the full MaxHp is taken off, whatever health is left, and the wreck
    // comes last.
    IfPlayerIsInVehicleThenKillItFirst();
    if (HealthSystem* health = healthSystem.get()) health->SubstractHealth(static_cast<float>(health->MaxHp), byPlayer);
    Destroyed();
}

void HelicopterControls::Death(bool byPlayer) {
    // Taken before the pilot is removed, so the report still shows the status the helicopter had
    // when it died.
    engine::Json detail = Detail();
    detail["byPlayer"] = byPlayer;
    VehicleReport::Note("helicopter destroyed", gameObject(), detail);
    // The pilot dies where the helicopter is; the helicopter itself goes on until its wreck.
    IfPlayerIsInVehicleThenKillItFirst();
    if (byPlayer)
        if (PoliceChaseController* chase = PoliceChaseController::Instance()) chase->OnKillCallBack(OnDeathKillCountToAdd);
}

void HelicopterControls::Destroyed() {
    EnableSmokeEffect(SmokeEffectType::Destroyed);
    // Place, rotation and report are all read before the object is switched off, so that the wreck
    // and the note describe the helicopter as it last was.
    const engine::Vector3 at = transform()->position() - engine::Vector3(0, kWreckDrop, 0);
    const engine::Quaternion rotation = transform()->rotation();
    engine::Json before = Detail();
    // Unlike IfPlayerIsInVehicleThenKillItFirst, this does not look at vehicleStatus, so it also
    // frees a player who is only boarding. It must come before SetActive(false), which would
    // switch off everything parented here.
    DropPlayerAboard();
    gameObject()->SetActive(false);
    isVehicleDestroyedEventSent = true;
    if (OstrevoObjectPool* pool = OstrevoObjectPool::Instance()) {
        runtimeDestroyedObject = pool->SpawnPooledObj(destroyedVehicleEffectNumber, at, rotation, true);
        // A recycled copy comes back inactive: switched on and its blast started again.
        if (engine::GameObject* wreck = runtimeDestroyedObject.get(); wreck && !wreck->activeSelf()) {
            wreck->SetActive(true);
            runTimeVehicleExplosionForce = wreck->GetComponent<VehicleExplosionForce>();
            if (VehicleExplosionForce* blast = runTimeVehicleExplosionForce.get()) blast->OnEnable();
        }
    }
    // Without a pool or a spawned copy the reference is empty and the report carries an empty
    // name.
    before["wreck"] = runtimeDestroyedObject ? runtimeDestroyedObject->name : std::string();
    before["wreckPosition"] = {at.x, at.y, at.z};
    VehicleReport::Note("helicopter wrecked", gameObject(), before);
}

// ---------------------------------------------------------------- flight

void HelicopterControls::SetGravity() {
    // The pilot came back within the delay: the flight keeps gravity as the ground check says.
    if (vehicleStatus == VehicleStatus::Player) return;
    if (rb) rb->useGravity = true;
}

bool HelicopterControls::IsGrounded() {
    // The ray starts at the assigned point, or at the helicopter's own origin if none is set.
    engine::Transform* from = transformToThrowRayCast ? transformToThrowRayCast.get() : transform();
    // The ray follows the start point's own down direction, not the world's, so it leans with a
    // tilted helicopter. Trigger colliders do not count as ground.
    if (engine::Physics::Raycast(from->position(), -from->up(), hit, groundCheckDistance, groundLayer,
                                 engine::QueryTriggerInteraction::Ignore)) {
        // Written on a hit only: after a miss the old distance stays, so it is meaningful only
        // while isGrounded is true.
        distanceFromGround = engine::Distance(from->position(), hit.point);
        return true;
    }
    return false;
}

void HelicopterControls::SetIsGrounded(bool value) {
    // Update calls this every frame, but only a change goes further. That lets gravity switched on
    // by SetGravity for an abandoned helicopter last until it lands; without this check the next
    // frame in the air would turn it off again.
    if (value == isGrounded) return;
    isGrounded = value;
    if (animator) animator->SetBool("IsGrounded", value);
    // In the air only the flight's velocity moves it.
    if (rb) rb->useGravity = value;
}

void HelicopterControls::TurnLevel() {
    const Quaternion level = HeadingOf(transform()->rotation());
    // Each step covers a share of the remaining angle: with turnSpeed 10 and a step of 0.02 s it
    // is 0.2, a fifth. The clamp stops a long step from overshooting.
    const Quaternion next = glm::slerp(transform()->rotation(), level, engine::Mathf::Clamp01(turnSpeed * engine::Time::fixedDeltaTime()));
    // A parked body is kinematic and is turned through its transform instead.
    if (rb && !rb->isKinematic) rb->MoveRotation(next);
    else transform()->SetRotation(next);
}

void HelicopterControls::ApplyExtraTurnRotation() {
    // With no camera rig or view transform the helicopter's own forward direction sets the
    // heading.
    CM_CameraController* rig = CM_CameraController::HasInstance() ? CM_CameraController::Instance() : nullptr;
    engine::Transform* view = rig ? rig->cameraForwardTransformWithOffset.get() : nullptr;
    cameraDirection = view ? engine::SafeNormalize(view->forward()) : engine::SafeNormalize(transform()->forward());
    // A view pointing straight up or down has no horizontal part to take a heading from, so the
    // present heading is kept.
    const bool straightDown = engine::SqrMagnitude(engine::ProjectOnPlane(cameraDirection, engine::Vec3::up)) < 1e-8f;
    const Quaternion heading = straightDown ? HeadingOf(transform()->rotation())
                                            : HeadingOf(engine::LookRotation(cameraDirection, engine::Vec3::up));
    // Forward input lowers the nose and sideways input banks. With both angles at 20, an input of
    // x = 1, y = 0.5 gives a pitch of 10 and a roll of -20 degrees.
    const Quaternion tilt = engine::Euler(inputDirection.y * forwardTiltAngle, 0, -(inputDirection.x * tiltAngle));
    // In this order the tilt applies in the frame of the heading, so forward input pitches along
    // the view whichever way the camera faces.
    targetRotation = heading * tilt;
    const Quaternion next =
        glm::slerp(transform()->rotation(), targetRotation, engine::Mathf::Clamp01(turnSpeed * engine::Time::fixedDeltaTime()));
    if (rb) rb->MoveRotation(next);
    else transform()->SetRotation(next);
}

void HelicopterControls::Move(engine::Vector3 move, float upDownInput) {
    // On the ground a descent counts as no input, which leads to the parking branch below rather
    // than to lift-off.
    if (upDownInput <= 0 && isGrounded) upDownInput = 0;
    upDown = upDownInput;
    // Climb and horizontal move share one unit vector, so adding climb to forward flight changes
    // the direction but not the speed. Near-zero input gives zero, as it cannot be normalized.
    engine::Vector3 direction = move + engine::Vector3(0, upDownInput, 0);
    direction = engine::Magnitude(direction) > 1e-5f ? glm::normalize(direction) : engine::Vec3::zero;
    const float factor = isSprinting ? runSpeed : walkSpeed;
    const engine::Vector3 target = direction * factor * engine::Time::fixedDeltaTime();
    if (rb && !rb->isKinematic) {
        const engine::Vector3 v = rb->velocity();
        // The velocity closes a share of the gap to its target each step, 0.12 with
        // speedChangeDelta 6 and a step of 0.02 s, so speeding up and slowing down are gradual.
        rb->SetVelocity(v + (target - v) * engine::Mathf::Clamp01(speedChangeDelta * engine::Time::fixedDeltaTime()));
    }
    // Everything after this branch is for a grounded helicopter only.
    if (!isGrounded) {
        ApplyExtraTurnRotation();
        return;
    }
    TurnLevel();
    if (!rb) return;
    if (upDownInput != 0) {
        // While the body was kinematic the velocity block above was skipped, so the climb begins
        // with the next physics step.
        rb->isKinematic = false;  // lift-off
    } else {
        if (!rb->isKinematic) rb->SetVelocity(engine::Vec3::zero);
        // With a longer groundCheckDistance the helicopter can count as grounded while still too
        // high to park; it then stays a moving body until the ray measures less than 0.15.
        if (distanceFromGround < 0.15f) rb->isKinematic = true;  // parked
    }
}

void HelicopterControls::Update() {
    // Runs for an empty helicopter too, so one left in the air still notices its landing.
    SetIsGrounded(IsGrounded());
    rigidBodyVelocityRotationThreashhold =
        engine::Mathf::MoveTowards(rigidBodyVelocityRotationThreashhold, 0.2f, 3.f * engine::Time::deltaTime());
    if (vehicleStatus != VehicleStatus::Player) return;
    // Reports once a second while flown. The timer starts at zero, so the first flown frame
    // reports at once.
    reportTimer_ -= engine::Time::deltaTime();
    if (reportTimer_ > 0) return;
    reportTimer_ = 1.f;
    VehicleReport::Note("helicopter flown", gameObject(), Detail());
}

void HelicopterControls::FixedUpdate() {
    if (vehicleStatus == VehicleStatus::EmptyOff || vehicleStatus == VehicleStatus::EmptyOn) {
        // An empty helicopter gets no steering; it only levels out until it is down.
        if (!isGrounded) TurnLevel();
        return;
    }
    if (vehicleStatus == VehicleStatus::Player) {
        // With a status other than Player or the two empty ones, the values already held in these
        // fields are used.
        inputDirection = {engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")};
        upDown = engine::Input::GetAxis("UpDown");
        isSprinting = engine::Input::GetButton("Sprint");
    }
    // Sprinting means full forward, but the ground check after it wins: on the ground the
    // horizontal input is cleared, so only the up input can start a flight.
    if (isSprinting) inputDirection.y = 1.f;
    if (isGrounded) inputDirection = {0, 0};
    // A horizontal move: the nose-down tilt of forward flight must not turn into a descent.
    const engine::Transform* t = transform();
    const engine::Vector3 forward = engine::SafeNormalize(engine::ProjectOnPlane(t->forward(), engine::Vec3::up));
    const engine::Vector3 right = engine::SafeNormalize(engine::ProjectOnPlane(t->right(), engine::Vec3::up));
    m_Move = inputDirection.y * forward + inputDirection.x * right;
    // Flying forward climbs gently.
    if (upDown == 0 && inputDirection.y > 0) upDown = inputDirection.y * 22.5f / 100.f;
    // The gentle climb is 0.225 at full forward input and applies only without up or down input.
    // It cannot lift a grounded helicopter, whose forward input was cleared above.
    Move(m_Move, upDown);
    if (vehicleStatus == VehicleStatus::Player && rb)
        if (CreateAI* spawner = CreateAI::HasInstance() ? CreateAI::Instance() : nullptr)
            spawner->currentPlayerVelocity = engine::Magnitude(rb->velocity());
}

// ---------------------------------------------------------------- collisions

void HelicopterControls::OnCollisionEnter(const engine::Collision& collision) {
    // Without a player no collision has any effect, damage included.
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (!player) return;
    engine::GameObject* struck = collision.gameObject;
    engine::Rigidbody* struckBody = collision.collider ? collision.collider->attachedRigidbody() : collision.rigidbody;
    const float ownSpeed = rb ? engine::Magnitude(rb->velocity()) : 0.f;
    const bool flown = vehicleStatus == VehicleStatus::Player;
    // Either speed is enough: an enemy moving faster than 5, or the helicopter faster than 20.
    // Taking off exactly the current health kills outright, credited to the player.
    if (struck && struckBody && struck->CompareTag("Enemy") && flown &&
        (engine::Magnitude(struckBody->velocity()) > 5.f || ownSpeed > 20.f))
        if (HealthSystem* victim = struckBody->GetComponent<HealthSystem>()) victim->SubstractHealth(victim->CurrentHp, true);
    // Only a helicopter the player is not flying can knock the player down, and only above speed
    // 30.
    if (struck && struckBody && struck->CompareTag("Player") && !flown && ownSpeed > 30.f) {
        if (PlayerRagdollController* ragdoll = player->playerRagdollController.get())
            ragdoll->EnableRagdoll(VehicleType::FourWheeler, rb.get());
        AmbrelDebugExtensions::LogError("Player Ragdoll", this);
    }
    const float now = engine::Time::time();
    // The wait holds back the damage and bike crash below, not the enemy and player checks above.
    // Any contact that gets past it starts it again, whatever was struck.
    if (now < lastCollisionTime + maxWaitTimeBetweenCollision) return;
    lastCollisionTime = now;
    const bool vehicleHit = struck && struck->CompareTag("Vehicle");
    const bool wallHit = struck && struck->CompareTag("Wall");
    if ((vehicleHit || wallHit) && healthSystem) {
        VehicleScriptsContainer* rammer =
            collision.rigidbody ? collision.rigidbody->GetComponent<VehicleScriptsContainer>() : nullptr;
        // The player is credited only as the driver of the vehicle that struck this one, not for
        // crashing the helicopter while flying it.
        const bool credited = !flown && rammer && rammer->aIVehicle && rammer->aIVehicle->vehicleStatus == VehicleStatus::Player;
        // A collision costs a tenth of the maximum, whatever the speed: 50 points out of 500.
        healthSystem->SubstractHealth(static_cast<float>(healthSystem->MaxHp) * 0.1f, credited);
    }
    // Needs a helicopter flown faster than 50; of the vehicles struck, only two-wheelers with a
    // bike control crash.
    if (flown && vehicleHit && ownSpeed > 50.f) {
        collidedVehicleScriptsContainer =
            collision.rigidbody ? collision.rigidbody->GetComponent<VehicleScriptsContainer>() : nullptr;
        VehicleScriptsContainer* other = collidedVehicleScriptsContainer.get();
        if (other && other->vehicleType == VehicleType::TwoWheeler && other->twoWheeler.bikeControl) {
            other->twoWheeler.bikeControl->Crashed();
            VehicleReport::Note("bike crashed", other->gameObject(), {{"hit", gameObject()->name}});
        }
    }
}

// ---------------------------------------------------------------- report

engine::Json HelicopterControls::Detail() const {
    engine::Json d = engine::Json::object();
    d["status"] = engine::EnumToString(vehicleStatus);
    // Missing parts are reported as zero or false, so this can be called in any state.
    d["health"] = healthSystem ? healthSystem->CurrentHp : 0;
    const engine::Vector3 v = rb ? rb->velocity() : engine::Vec3::zero;
    d["speed"] = engine::Magnitude(v) * 2.7f;
    d["velocity"] = {v.x, v.y, v.z};
    d["grounded"] = isGrounded;
    d["kinematic"] = rb && rb->isKinematic;
    d["gravity"] = rb && rb->useGravity;
    const engine::Vector3 e = engine::EulerAngles(transform()->rotation());
    // Euler angles past 180 are folded to negative ones, so a pitch of 350 reads as -10. The
    // target angles beside them show how far the turn still has to go.
    d["pitch"] = Signed(e.x);
    d["roll"] = Signed(e.z);
    const engine::Vector3 te = engine::EulerAngles(targetRotation);
    d["targetPitch"] = Signed(te.x);
    d["targetRoll"] = Signed(te.z);
    d["input"] = {inputDirection.x, inputDirection.y, upDown};
    return d;
}
