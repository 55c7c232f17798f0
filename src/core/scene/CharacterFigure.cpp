/*
 * Builds a jointed figure from primitive meshes once in Awake, then poses it in every LateUpdate.
 * Ground speed and animator state choose a pose name, the name chooses target angles, and Apply
 * eases the stored joint angles toward them. Lean and drop move the pelvis, which carries torso,
 * head and limbs along. The gun reach and the held items come last, because they need the joints
 * where this frame has put them.
 */
#include "core/scene/CharacterFigure.hpp"

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(CharacterFigure) {
    r.Field("skin", &CharacterFigure::skin);
    r.Field("shirt", &CharacterFigure::shirt);
    r.Field("trousers", &CharacterFigure::trousers);
    r.Field("shoes", &CharacterFigure::shoes);
    r.Field("hat", &CharacterFigure::hat);
    r.Field("body", &CharacterFigure::body);
    r.Field("held", &CharacterFigure::held);
    r.Field("reach", &CharacterFigure::reach);
}

namespace {

using engine::PrimitiveType;
using engine::Vector3;

constexpr int kCube = static_cast<int>(PrimitiveType::Cube);
constexpr int kSphere = static_cast<int>(PrimitiveType::Sphere);
constexpr int kCylinder = static_cast<int>(PrimitiveType::Cylinder);

bool Has(std::string_view name, const char* word) { return name.find(word) != std::string_view::npos; }

// The standing figure's measures (metres, from the feet).
constexpr float kHipHeight = 0.95f;
// Seated, the hips rest this far above the seat point (the person's origin): in a car low enough
// that the head stays under the roof, on a two-wheeler on top of the saddle.
constexpr float kSeatedHipHeight = 0.2f;
constexpr float kSaddleHipHeight = 0.35f;

}  // namespace

// Makes an empty child on this object's layer. Joints stay at this unscaled stage and only the
// shapes made by Part get a scale, so the proportions of one limb do not distort the next.
engine::Transform* CharacterFigure::Pivot(engine::Transform* parent, const char* name, const Vector3& position) {
    engine::GameObject* go = engine::GameObject::Create(name, parent->gameObject());
    go->layer = static_cast<int>(gameObject()->layer);
    go->transform()->SetLocalPosition(position);
    return go->transform();
}

// A Pivot with a scale and a coloured mesh. It serves as a leaf: parenting a joint under it would
// stretch that joint.
engine::Transform* CharacterFigure::Part(engine::Transform* parent, const char* name, const Vector3& position,
                                         const Vector3& scale, int primitive, const engine::Color& colour) {
    engine::Transform* t = Pivot(parent, name, position);
    t->SetLocalScale(scale);
    auto* mesh = t->gameObject()->AddComponent<engine::MeshRenderer>();
    mesh->primitive = static_cast<PrimitiveType>(primitive);
    mesh->material()->color = colour;
    return t;
}

void CharacterFigure::Awake() {
    // Keeps a repeated call from building a second set of limbs.
    if (built_) return;
    built_ = true;
    engine::Transform* root = transform();
    figure_ = Pivot(root, "Figure", {0, 0, 0});
    pelvis_ = Pivot(figure_.get(), "FigurePelvis", {0, kHipHeight, 0});
    engine::Transform* p = pelvis_.get();

    // The designer's body becomes the torso: same renderer, a person's chest.
    if (engine::Transform* torso = body.get()) {
        torso->SetParent(p, false);
        // Position, rotation and scale are all set anew, so nothing of the body's earlier
        // placement is left. A height of 0.58 centred at 0.3 spans 0.01 to 0.59 above the pelvis,
        // just under the neck.
        torso->SetLocalPosition({0, 0.3f, 0});
        torso->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        torso->SetLocalScale({0.44f, 0.58f, 0.25f});
        // A body without a renderer is still moved, but no box is made in its place.
        if (auto* mesh = torso->GetComponent<engine::MeshRenderer>()) {
            mesh->primitive = PrimitiveType::Cube;
            mesh->material()->color = shirt;
        }
    } else {
        Part(p, "FigureTorso", {0, 0.3f, 0}, {0.44f, 0.58f, 0.25f}, kCube, shirt);
    }
    Part(p, "FigureHips", {0, -0.02f, 0}, {0.42f, 0.16f, 0.25f}, kCube, trousers);
    Part(p, "FigureNeck", {0, 0.62f, 0}, {0.1f, 0.08f, 0.1f}, kCylinder, skin);
    Part(p, "FigureHead", {0, 0.76f, 0}, {0.26f, 0.28f, 0.26f}, kSphere, skin);
    Part(p, "FigureNose", {0, 0.76f, 0.13f}, {0.05f, 0.06f, 0.05f}, kCube, skin);
    if (hat.a > 0) {
        Part(p, "FigureHatBrim", {0, 0.86f, 0.03f}, {0.32f, 0.02f, 0.34f}, kCylinder, hat);
        Part(p, "FigureHatCrown", {0, 0.9f, 0}, {0.26f, 0.06f, 0.26f}, kCylinder, hat);
    }

    // Builds one arm; side is -1 for left and 1 for right and mirrors only x. The elbow is a child
    // of the shoulder, so turning the shoulder carries forearm and hand along.
    auto arm = [&](Joint& shoulder, Joint& elbow, float side, const char* upper, const char* lower) {
        shoulder.t = Pivot(p, upper, {side * 0.29f, 0.54f, 0});
        Part(shoulder.t.get(), "Sleeve", {0, -0.14f, 0}, {0.12f, 0.3f, 0.12f}, kCube, shirt);
        // The sleeve reaches from 0.01 down to -0.29, so the elbow sits at its lower end.
        elbow.t = Pivot(shoulder.t.get(), lower, {0, -0.29f, 0});
        Part(elbow.t.get(), "Forearm", {0, -0.12f, 0}, {0.1f, 0.25f, 0.1f}, kCube, skin);
        Part(elbow.t.get(), "Hand", {0, -0.27f, 0}, {0.11f, 0.1f, 0.11f}, kSphere, skin);
        if (side > 0) gripR_ = Pivot(elbow.t.get(), "FigureGripR", {0, -0.28f, 0});
    };
    arm(armL_, elbowL_, -1.f, "FigureArmL", "FigureElbowL");
    arm(armR_, elbowR_, 1.f, "FigureArmR", "FigureElbowR");
    // Built like the arm, with lengths that add up to the ground: hip at 0.95 - 0.06 = 0.89, knee
    // at 0.45, middle of the shoe at 0.03.
    auto leg = [&](Joint& hip, Joint& knee, float side, const char* upper, const char* lower) {
        hip.t = Pivot(p, upper, {side * 0.11f, -0.06f, 0});
        Part(hip.t.get(), "Thigh", {0, -0.22f, 0}, {0.16f, 0.44f, 0.17f}, kCube, trousers);
        knee.t = Pivot(hip.t.get(), lower, {0, -0.44f, 0});
        Part(knee.t.get(), "Shin", {0, -0.2f, 0}, {0.14f, 0.41f, 0.14f}, kCube, trousers);
        Part(knee.t.get(), "Shoe", {0, -0.42f, 0.05f}, {0.15f, 0.07f, 0.26f}, kCube, shoes);
    };
    leg(legL_, kneeL_, -1.f, "FigureLegL", "FigureKneeL");
    leg(legR_, kneeR_, 1.f, "FigureLegR", "FigureKneeR");
}

// Gathers flags from the layers and parameters first, then returns the first match in a fixed
// order of priority; speed counts only when nothing else matched. Without an initialised animator
// speed alone decides. It also sets saddle_, which LateUpdate reads for the seat height.
std::string CharacterFigure::ChoosePose(engine::Animator* animator, float speed) {
    std::string_view base;
    bool drive = false, swim = false, fly = false, climb = false, down = false, aim = false;
    if (animator && animator->isInitialized()) {
        for (int i = 0; i < animator->layerCount(); ++i) {
            // An upper layer counts from weight 0.5 up, so one that is fading out lets go of the
            // pose halfway.
            if (i > 0 && animator->GetLayerWeight(i) < 0.5f) continue;
            engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(i);
            // A layer resting in its Empty state must not choose a pose by its name alone.
            if (!info.valid() || info.name == "Empty") continue;
            const std::string layer = animator->GetLayerName(i);
            if (i == 0) base = info.name;
            drive = drive || layer == "Driving" || layer == "Seat" || Has(info.name, "Seated") || Has(info.name, "Drive");
            swim = swim || layer == "Swimming";
            fly = fly || layer == "Flying" || layer == "Gliding";
            climb = climb || layer == "WallClimbing";
            down = down || layer == "Ragdoll";
            aim = aim || layer == "Shooting";
        }
        // An animator that lacks the parameter counts as false.
        auto flag = [&](const char* name) { return animator->HasParameter(name) && animator->GetBool(name); };
        // Seated: the drive flags the vehicles set on the player and on the passengers they carry.
        saddle_ = flag("DriveBike") || flag("DriveCycle");
        drive = drive || saddle_ || flag("IsSittingInCar") || flag("DriveCar") || flag("RideOnHorse");
        swim = swim || flag("IsSwimming");
        fly = fly || flag("IsFlying");
        climb = climb || flag("IsWallClimbing");
        down = down || flag("isDead");
    }
    // Tested before the drive flags, so someone knocked down lies down even while such a flag is
    // still set.
    if (down || Has(base, "KnockDown") || Has(base, "Death") || Has(base, "GroundHit") || Has(base, "StealthHit") ||
        Has(base, "Wake"))
        return "down";
    if (drive) return "drive";
    if (swim) return "swim";
    if (climb) return "climb";
    if (fly) return "fly";
    // The blows come before aim, so a punch or shot in the base layer shows even while the
    // Shooting layer is up.
    if (Has(base, "Kick")) return "kick";
    if (Has(base, "Punch") || Has(base, "Swing") || Has(base, "Shoot") || Has(base, "ThrowWeb")) return "punch";
    if (Has(base, "Defend")) return "defend";
    if (aim) return "aim";
    if (Has(base, "Jump") || Has(base, "Falling") || Has(base, "Glide")) return "jump";
    if (speed > 3.5f) return "run";
    if (speed > 0.3f) return "walk";
    return "idle";
}

// Moves the stored angles the fraction blend toward the target and builds the rotation from them,
// without reading the transform back. From 0 toward 90 with blend 0.2 a joint goes to 18, then to
// 32.4. Pitch is negated because a hanging limb swings forward on a negative turn about the right
// axis; side mirrors the roll, so positive is outward on both sides.
void CharacterFigure::Apply(Joint& j, float pitch, float roll, float blend, float side) {
    j.pitch += (pitch - j.pitch) * blend;
    j.roll += (roll - j.roll) * blend;
    if (engine::Transform* t = j.t.get())
        t->SetLocalRotation(engine::AngleAxis(-j.pitch, engine::Vec3::right) *
                            engine::AngleAxis(side * j.roll, engine::Vec3::forward));
}

void CharacterFigure::LateUpdate() {
    if (!pelvis_ || !figure_) return;
    const float dt = engine::Time::deltaTime();
    const Vector3 here = transform()->position();
    float speed = 0;
    // The first frame has no earlier position and a paused one no time to divide by; both count as
    // standing still.
    if (hasLast_ && dt > 0) {
        Vector3 step = here - lastPosition_;
        // Height is left out, so falling does not count as walking.
        step.y = 0;
        speed = std::sqrt(step.x * step.x + step.z * step.z) / dt;
        if (speed > 60.f) speed = 0;  // a teleport, not a stride
    }
    lastPosition_ = here;
    hasLast_ = true;

    engine::Animator* animator = GetComponent<engine::Animator>();
    pose_ = ChoosePose(animator, speed);
    // The exponential makes the easing independent of the frame rate: one step of 1/30 s covers as
    // much as two of 1/60 s, where blend is about 0.21. With no time passed the pose holds.
    const float blend = dt > 0 ? 1.f - std::exp(-dt * 14.f) : 0.f;
    // The cap keeps the limbs from whirling when the object moves at vehicle speed.
    const float stride = std::min(speed, 9.f);
    // The phase gains 2 radians a second at rest and at most 2 + 9 * 1.6 = 16.4. Wrapping after
    // whole turns keeps the number small without a jump in s and c.
    phase_ = std::fmod(phase_ + dt * (2.f + stride * 1.6f), 6.2831853f * 8.f);
    const float s = std::sin(phase_);
    const float c = std::cos(phase_);

    // Targets: shoulders, elbows, hips, knees (pitch forward, roll outward), body lean and drop.
    float aL = 0, aR = 0, eL = 10, eR = 10, lL = 0, lR = 0, kL = 0, kR = 0, rollArm = 6, lean = 0, drop = 0;
    // The legs swing against each other, and each arm against the leg on its side. A knee bends
    // only while its own leg is behind: s below 0 puts the left leg back and bends the left knee.
    // Walking at speed 2 gives a swing of 28 + 10 = 38 degrees.
    if (pose_ == "walk" || pose_ == "run") {
        const float amp = pose_ == "run" ? 55.f : 28.f + stride * 5.f;
        lL = amp * s, lR = -amp * s;
        kL = std::max(0.f, -s) * amp * 1.2f, kR = std::max(0.f, s) * amp * 1.2f;
        aL = -amp * 0.8f * s, aR = amp * 0.8f * s;
        eL = eR = pose_ == "run" ? 70.f : 20.f;
        lean = pose_ == "run" ? 12.f : 3.f;
    } else if (pose_ == "idle") {
        aL = aR = 2.f * std::sin(phase_ * 0.3f);
    } else if (pose_ == "punch") {
        aR = 90, eR = 0, aL = 60, eL = 100, lL = 15, lR = -10;
    } else if (pose_ == "kick") {
        lR = 85, kR = 0, lL = -5, aL = 40, eL = 90, aR = -20, eR = 60, lean = -10;
    } else if (pose_ == "defend") {
        aL = aR = 80, eL = eR = 120, rollArm = 0;
    } else if (pose_ == "aim") {
        aR = 88, eR = 5, aL = 80, eL = 30, rollArm = 0;
        if (speed > 0.3f) lL = 25 * s, lR = -25 * s;
    } else if (pose_ == "down") {
        // The negative lean lays the figure on its back, and the drop leaves the pelvis 0.14 above
        // the ground.
        lean = -88, drop = kHipHeight - 0.14f, aL = aR = 20, rollArm = 50, lL = 10, lR = -8;
    } else if (pose_ == "drive") {
        lL = lR = 85, kL = kR = 85, aL = aR = 55, eL = eR = 25;
        // Drop counts down from the standing hips: 0.95 - 0.2 = 0.75 in a seat, 0.95 - 0.35 = 0.6
        // on a saddle.
        drop = kHipHeight - (saddle_ ? kSaddleHipHeight : kSeatedHipHeight);
    } else if (pose_ == "swim") {
        lean = 80, drop = 0.55f;
        aL = 90 + 80 * s, aR = 90 - 80 * s, eL = eR = 10;
        lL = 12 * c, lR = -12 * c;
    } else if (pose_ == "fly") {
        // The faster, the flatter: speed 6 gives 10 + 30 = 40 degrees.
        lean = std::min(10.f + stride * 5.f, 70.f);
        aL = aR = -15, rollArm = 25, lL = lR = -10, kL = kR = 15;
    } else if (pose_ == "climb") {
        aL = 165 + 15 * s, aR = 165 - 15 * s, eL = eR = 20;
        lL = 40 + 20 * s, lR = 40 - 20 * s, kL = kR = 60;
    } else if (pose_ == "jump") {
        aL = aR = 120, eL = eR = 30, lL = lR = 30, kL = kR = 50, rollArm = 20;
    }

    Apply(armL_, aL, rollArm, blend, -1.f);
    Apply(armR_, aR, rollArm, blend, 1.f);
    Apply(elbowL_, eL, 0, blend, -1.f);
    Apply(elbowR_, eR, 0, blend, 1.f);
    Apply(legL_, lL, 2, blend, -1.f);
    Apply(legR_, lR, 2, blend, 1.f);
    // kL and kR count bending as positive, but a shin folds backward, hence the minus. Seated, a
    // thigh at 85 and a knee at -85 leave the shin hanging straight down.
    Apply(kneeL_, -kL, 0, blend, -1.f);
    Apply(kneeR_, -kR, 0, blend, 1.f);
    lean_ += (lean - lean_) * blend;
    drop_ += (drop - drop_) * blend;
    pelvis_->SetLocalPosition({0, kHipHeight - drop_, 0});
    pelvis_->SetLocalRotation(engine::AngleAxis(lean_, engine::Vec3::right));

    // A gun out: the right arm reaches straight for it where the game holds it (its muzzle, flames
    // and throws start there, so it is the arm that moves, not the gun).
    engine::Transform* gun = reach.get();
    bool gunOut = false;
    // One active child of reach is enough, and the search stops there.
    if (gun)
        for (int i = 0; i < gun->childCount() && !gunOut; ++i) gunOut = gun->GetChild(i)->gameObject()->activeSelf();
    if (gunOut && armR_.t && elbowR_.t) {
        // Measured in pelvis space, where the shoulder's rotation applies, so lean and facing are
        // already accounted for. The pelvis must have its pose for this frame before this line.
        const Vector3 to = pelvis_->InverseTransformPoint(gun->position()) - armR_.t->localPosition();
        // A gun right at the shoulder gives no direction, and the arm then keeps its pose.
        if (engine::SafeNormalize(to) != engine::Vec3::zero) {
            // The arm hangs along -y, so turning -y onto the direction aims it, and the straight
            // elbow keeps the forearm on that line. This replaces the eased rotation at once; the
            // stored angles stay untouched and take over again when the gun is gone.
            armR_.t->SetLocalRotation(engine::FromToRotation({0, -1, 0}, engine::SafeNormalize(to)));
            elbowR_.t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        }
    }
    // In the fist: what only shows (the phone) goes to the hand, keeping its own direction.
    if (engine::Transform* grip = gripR_.get())
        for (const auto& item : held)
            if (engine::Transform* t = item.get()) t->SetPosition(grip->position());
}
