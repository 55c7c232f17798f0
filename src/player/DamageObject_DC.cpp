/*
 * Connects the tuning of a blow to its data form. The enum names are registered while the program
 * starts, so a hit type can be given as text, and the record definition ties a text key to each
 * tuning member. Defaults offers one unchanged instance for readers that have no asset to look at.
 */
#include "player/DamageObject_DC.hpp"

// The instance is built on the first call and lives until the program ends, so callers may keep
// the reference.
const DamageObject_DC& DamageObject_DC::Defaults() {
    static const DamageObject_DC defaults;
    return defaults;
}

namespace {
// The object declared below exists for its constructor's side effect. Zero gets no name here,
// although it is the value hitType starts with.
struct RegisterHitTypeNames {
    RegisterHitTypeNames() {
        using H = DamageObject_DC::HitType;
        engine::RegisterEnum<H>({
            {"RightWeak", H::RightWeak},
            {"LeftWeak", H::LeftWeak},
            {"RightMed", H::RightMed},
            {"LeftMed", H::LeftMed},
            {"RightMidStagger", H::RightMidStagger},
            {"LeftMidStagger", H::LeftMidStagger},
            {"FrontMidStagger", H::FrontMidStagger},
            {"FrontHighStagger", H::FrontHighStagger},
            {"Suplex", H::Suplex},
            {"GroundHitReaction", H::GroundHitReaction},
        });
    }
} registerHitTypeNames;
}  // namespace

// The strings are the data keys, capitals included: renaming one cuts off existing assets, while
// renaming a member does not.
SKY_DEFINE_RECORD(DamageObject_DC) {
    using D = DamageObject_DC;
    r.Field("stateToAssign", &D::stateToAssign);
    r.Field("animTrigger", &D::animTrigger);
    r.Field("animTriggerIndex", &D::animTriggerIndex);
    r.Field("damage", &D::damage);
    r.Field("duration", &D::duration);
    r.Field("comboResetTime", &D::comboResetTime);
    r.Field("selfForwardForce", &D::selfForwardForce);
    r.Field("knockBackForce", &D::knockBackForce);
    r.Field("hitSFX", &D::hitSFX);
    r.Field("hitType", &D::hitType);
    r.Field("hitRecoveryTime", &D::hitRecoveryTime);
    r.Field("hitReactionFrameDelay", &D::hitReactionFrameDelay);
    r.Field("knockDown", &D::knockDown);
    r.Field("isShootingModeDamage", &D::isShootingModeDamage);
    r.Field("slowMotionEffect", &D::slowMotionEffect);
    r.Field("DefenceOverride", &D::DefenceOverride);
    r.Field("isGroundAttack", &D::isGroundAttack);
    r.Field("isWeaponAttack", &D::isWeaponAttack);
    r.Field("animationClip", &D::animationClip);
    r.Field("animationSpeed", &D::animationSpeed);
    r.Field("CollSize", &D::CollSize);
    r.Field("collDistance", &D::collDistance);
    r.Field("collHeight", &D::collHeight);
    r.Field("hitTime", &D::hitTime);
}
