/*
 * Shoots rays for the current gun and keeps the aim reticle up to date. fire sends projectilecount
 * rays through firebullet, each with its own spread, push, damage and effects, and ApplyDamage
 * picks the receiver by the tag of the struck collider's object. LateUpdate casts a ray without
 * spread to choose the reticle's colour, and PlaceReticle moves it to where the aim lands on
 * screen. Bullets filter by mask and the reticle by layerMaskForUIAim, so a change to one does not
 * reach the other.
 */
#include "weapons/RaycastFireController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/ModalPanel.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "player/BreakableObject.hpp"
#include "player/HealthSystem.hpp"
#include "player/ICharacterBrain.hpp"
#include "player/IGunfireDamagable.hpp"
#include "weapons/WeaponEffects.hpp"
#include "weapons/WeaponReport.hpp"

SKY_DEFINE_COMPONENT(RaycastFireController) {
    using R = RaycastFireController;
    r.Field("currentWeaponBulletTypes", &R::currentWeaponBulletTypes);
    r.Field("force", &R::force);
    r.Field("damage", &R::damage);
    r.Field("range", &R::range);
    r.Field("mask", &R::mask);
    r.Field("layerMaskForUIAim", &R::layerMaskForUIAim);
    r.Field("projectilecount", &R::projectilecount);
    r.Field("inaccuracy", &R::inaccuracy);
    r.Field("currentmuzzle", &R::currentmuzzle);
    r.Field("autoAimAssist", &R::autoAimAssist);
    r.Field("autoAssistRange", &R::autoAssistRange);
    r.Method("fire", &R::fire);
    r.Method("firebullet", &R::firebullet);
    // The cast picks the overload that takes a bool; the name alone would be ambiguous.
    r.Method("RefreshAssistControls", static_cast<void (R::*)(bool)>(&R::RefreshAssistControls));
}

namespace {
// The codes are those LateUpdate assigns: 0 for an enemy, 1 for a companion, 2 for the rest. Keep
// the names in step with the colour choice there.
const char* ColourName(int reticle) {
    switch (reticle) {
        case 0: return "red";
        case 1: return "green";
        default: return "white";
    }
}
}  // namespace

PlayerCharacterScriptsContainer* RaycastFireController::PCSCInstance() const {
    return PlayerCharacterScriptsContainer::Instance();
}

// Without a muzzle the tracer starts at the aiming object. The ray itself starts there in both
// cases, so the muzzle changes only the drawn line.
engine::Vector3 RaycastFireController::MuzzlePosition() const {
    const engine::Transform* muzzle = currentmuzzle.get();
    return muzzle ? muzzle->position() : transform()->position();
}

void RaycastFireController::fire() {
    PlayerCharacterScriptsContainer* player = PCSCInstance();
    if (!player) return;
    // Triggered once per shot, however many rays follow; a missing animator does not stop the
    // rays.
    if (engine::Animator* animator = player->animator.get()) animator->SetTrigger(PlayerPrefsHandler::shootString);
    for (int i = 0; i < projectilecount; ++i) firebullet();
}

void RaycastFireController::firebullet() {
    const engine::Transform* aim = transform();
    const engine::Vector3 F = aim->forward(), U = aim->up(), R = aim->right(), P = aim->position();
    // a tilts the ray up or down and b sideways, each drawn on its own. With inaccuracy 0.1, one
    // offset at its limit gives a slope of 0.1, about 5.7 degrees, and both at their limits about
    // 0.141, or 8 degrees. An inaccuracy of 0 sends the ray straight along F.
    const float a = engine::Random::Range(-inaccuracy, inaccuracy);
    const float b = engine::Random::Range(-inaccuracy, inaccuracy);
    const engine::Vector3 direction = engine::SafeNormalize(F + a * U + b * R);
    WeaponEffects* effects = WeaponEffects::Instance();

    engine::RaycastHit rayHit;
    if (!engine::Physics::Raycast(P, direction, rayHit, range, mask)) {
        // A miss draws its tracer to where the camera aims, and nothing else.
        engine::Vector3 end = P + direction * range;
        // end already holds the far end of the ray, which stays in use when there is no camera rig
        // or shooting point.
        if (CM_CameraController* rig = CM_CameraController::Instance())
            if (engine::Transform* point = rig->cameraShootingPoint.get()) end = point->position();
        if (effects) effects->BulletTracersWithLineRenderer(MuzzlePosition(), end);
        WeaponReport::Note("ray missed",
                           {{"end", {end.x, end.y, end.z}}, {"direction", {direction.x, direction.y, direction.z}}});
        return;
    }
    // The push follows the aim, whatever the spread of this ray.
    if (engine::Rigidbody* body = rayHit.collider->attachedRigidbody()) body->AddForceAtPosition(F * force, rayHit.point);
    // Runs for every ray that lands, so a shot of 8 rays with damage 10 deals up to 80, in eight
    // separate hits.
    ApplyDamage(rayHit, damage);
    if (effects) {
        effects->BulletTracersWithLineRenderer(MuzzlePosition(), rayHit.point);
        effects->ImpactEffects(rayHit.collider, rayHit.point, false, false, rayHit.normal);
        // The tag is read from the rigidbody's object here, not from the collider's as in
        // ApplyDamage. Enemies and vehicles get no bullet mark; a collider without a rigidbody
        // counts as scenery and gets one.
        const engine::Rigidbody* body = rayHit.collider->attachedRigidbody();
        const bool unit = body && (body->gameObject()->CompareTag(PlayerPrefsHandler::enemyTagString) ||
                                   body->gameObject()->CompareTag(PlayerPrefsHandler::vehicleTagString));
        if (!unit) effects->BulletMarks(rayHit, false);
    }
}

void RaycastFireController::ApplyDamage(const engine::RaycastHit& rayHit, float rayDamage) {
    engine::Collider* collider = rayHit.collider;
    engine::GameObject* struck = collider->gameObject();
    engine::Rigidbody* body = collider->attachedRigidbody();
    engine::GameObject* inflictor = PCSCInstance() ? PCSCInstance()->gameObject() : nullptr;
    bool applied = false;
    // Feeds only the report: it starts as the struck object and becomes the rigidbody's object
    // when the hit belongs to a whole character or vehicle.
    engine::GameObject* unit = struck;
    if (struck->CompareTag(PlayerPrefsHandler::enemyTagString)) {
        // The brain is looked for on the rigidbody's object, since the collider may be just a part
        // of the body. Only without one does the damage go straight to a HealthSystem, and that
        // must sit on the struck object itself.
        ICharacterBrain* brain = body ? body->GetComponent<ICharacterBrain>() : nullptr;
        if (brain) {
            brain->Hit(rayDamage, true, inflictor, rayHit.point, false);
            applied = true;
            unit = body->gameObject();
        } else {
            tempHealthSystem = struck->GetComponent<HealthSystem>();
            if (HealthSystem* health = tempHealthSystem.get()) {
                health->SubstractHealth(rayDamage, true);
                applied = true;
            }
        }
    } else if (struck->CompareTag(PlayerPrefsHandler::vehicleTagString)) {
        // A vehicle collider with no rigidbody takes no damage; the ray is noted with applied
        // false.
        if (body) {
            unit = body->gameObject();
            // The car's or bike's damage controller, or the helicopter: whichever the body carries.
            if (auto* vehicle = body->GetComponent<IGunfireDamagable>()) {
                vehicle->Hit(rayDamage, true, inflictor, rayHit.point, false);
                applied = true;
            }
        }
    } else if (struck->CompareTag(PlayerPrefsHandler::drageableTagString)) {
        if (BreakableObject* prop = struck->GetComponent<BreakableObject>()) {
            // A prop takes the hit whole: it breaks, whatever the damage.
            prop->Hit(inflictor);
            applied = true;
        }
    }
    engine::Json detail = engine::Json::object();
    detail["target"] = WeaponReport::Unit(unit);
    detail["damage"] = rayDamage;
    detail["applied"] = applied;
    detail["point"] = {rayHit.point.x, rayHit.point.y, rayHit.point.z};
    WeaponReport::Note("ray hit", detail);
}

namespace {
// The reticle marks the screen centre while something aims there: a gun in shooting mode, or
// the web line (thrown where the camera looks) on foot and in flight once the player has it.
bool SomethingAims() {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    if (!scene) return false;
    switch (scene->CurrentPlayer().State()) {
        case CurrentPlayerStateEnum::TPShootingMode: return true;
        case CurrentPlayerStateEnum::TPCombatMode:
        case CurrentPlayerStateEnum::Flying: return PlayerPrefsHandler::IsRopeThrowFeatureUnLocked();
        default: return false;
    }
}

// Sets the reticle on the point the shot would meet, as the picture shows it: guns fire from the
// chest along the player's facing, the web line along the camera's look. The view may be taken
// from over a shoulder (the lens's side shift), so the screen centre is not where they go.
void PlaceReticle(engine::Image& reticle, const engine::Ray& gunRay, float range, uint32_t mask) {
    auto* rect = reticle.GetComponent<engine::RectTransform>();
    const engine::Camera* cam = engine::Camera::main();
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    if (!rect || !cam || !scene) return;
    engine::Ray ray = gunRay;
    if (scene->CurrentPlayer().State() != CurrentPlayerStateEnum::TPShootingMode)
        ray = engine::Ray{cam->transform()->position(), cam->transform()->forward()};
    engine::RaycastHit met;
    const bool struck = engine::Physics::Raycast(ray.origin, ray.direction, met, range, mask);
    // With nothing struck the reticle goes to the point at full range, 100 units out with the
    // default.
    const engine::Vector3 at = cam->WorldToShownScreenPoint(struck ? met.point : ray.origin + ray.direction * range);
    // A point behind the lens or nearer than the near plane has no usable place on screen, so the
    // reticle goes back to its anchor.
    if (at.z > cam->nearClipPlane)
        rect->SetPosition({at.x, at.y});
    else
        rect->anchoredPosition = {0, 0};
}
}  // namespace

void RaycastFireController::LateUpdate() {
    UIObjectsContainer* hud = UIObjectsContainer::Instance();
    // This step comes ahead of the player check below, so the reticle is still hidden when there
    // is no player. Comparing with activeSelf limits SetActive and the note to real changes.
    if (engine::Image* reticleImage = hud ? hud->aimImage.get() : nullptr) {
        // A panel over the game (a call, the pause menu, a building's panels) hides it too.
        const bool show = PCSCInstance() && SomethingAims() && !ModalPanel::AnyShown();
        if (reticleImage->gameObject()->activeSelf() != show) {
            reticleImage->gameObject()->SetActive(show);
            WeaponReport::Note(show ? "reticle shown" : "reticle hidden", engine::Json::object());
        }
    }
    if (!PCSCInstance()) return;
    const engine::Transform* aim = transform();
    fwrd = aim->forward();
    ray = engine::Ray{aim->position(), fwrd};
    // Cleared so that a miss does not leave the previous frame's hit in the field.
    hit = engine::RaycastHit{};
    const bool struck = engine::Physics::Raycast(ray.origin, ray.direction, hit, range, layerMaskForUIAim);
    // 2 stands until an enemy or companion is struck; it covers misses and other tags alike.
    int reticle = 2;
    if (struck && hit.collider->gameObject()->CompareTag(PlayerPrefsHandler::enemyTagString)) {
        reticle = 0;
        if (autoAimAssist) {
            const engine::Vector3 player = PCSCInstance()->transform()->position();
            engine::Rigidbody* body = hit.collider->attachedRigidbody();
            const engine::GameObject* target = body ? body->gameObject() : hit.collider->gameObject();
            if (engine::Distance(player, target->transform()->position()) < autoAssistRange &&
                engine::Input::GetAxis("Mouse X") == 0.f) {
                directionTowardsTargetPoint =
                    hit.collider->gameObject()->transform()->position() - (player + engine::Vector3(0, 1, 0));
                engine::Log::Error("Auto Aim Is Missing");
            }
        }
    } else if (struck && hit.collider->gameObject()->CompareTag(PlayerPrefsHandler::companionTagString)) {
        reticle = 1;
    }
    const engine::Color colour = reticle == 0 ? kEnemyColor : reticle == 1 ? kCompanionColor : kPlainColor;
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::Image* image = ui->aimImage.get()) {
            // The colour is written even while the reticle is hidden, so it is current when shown
            // again; the extra ray in PlaceReticle is spent only while it is active.
            image->color = colour;
            if (image->gameObject()->activeSelf()) PlaceReticle(*image, ray, range, layerMaskForUIAim);
        }
    // lastReticle_ starts at -1, which matches none of the codes, so the first pass always
    // reports.
    if (reticle != lastReticle_) {
        lastReticle_ = reticle;
        engine::Json detail = engine::Json::object();
        detail["colour"] = ColourName(reticle);
        if (struck) detail["target"] = WeaponReport::Unit(hit.collider->gameObject());
        WeaponReport::Note("reticle changed", detail);
    }
}
