/*
 * Handles the wear and breaking of a hand weapon. Both wear paths take one from timesToUse and
 * stop at 0, and BreakWeapon spawns the remains at the held object's position, unrotated.
 */
#include "player/Weapon.hpp"

#include "engine/Assets.hpp"
#include "engine/Transform.hpp"

#include <algorithm>

namespace {
// The object declared with this type registers the enum's names from its constructor, during
// static initialisation.
struct RegisterDegenerateNames {
    RegisterDegenerateNames() {
        engine::RegisterEnum<DEGENERATETYPE>({{"DEGENERATEONUSE", DEGENERATETYPE::DEGENERATEONUSE},
                                              {"DEGENERATEONHIT", DEGENERATETYPE::DEGENERATEONHIT}});
    }
} registerDegenerateNames;
}  // namespace

SKY_DEFINE_RECORD(Weapon) {
    r.Field("weaponName", &Weapon::weaponName);
    r.Field("playerHandPrefab", &Weapon::playerHandPrefab);
    r.Field("WeaponEndState", &Weapon::WeaponEndState);
    r.Field("timesToUse", &Weapon::timesToUse);
    r.Field("degenerateType", &Weapon::degenerateType);
    r.Field("damageObject", &Weapon::damageObject);
    r.Field("useSound", &Weapon::useSound);
    r.Field("breakSound", &Weapon::breakSound);
}

// Wears the weapon whatever its degenerateType, unlike onHitSomething.
void Weapon::useWeapon() { timesToUse = std::clamp(timesToUse - 1, 0, 1000); }

void Weapon::onHitSomething() {
    if (degenerateType == DEGENERATETYPE::DEGENERATEONHIT) timesToUse = std::clamp(timesToUse - 1, 0, 1000);
    // Tested after the wear above: a DEGENERATEONHIT weapon with 2 uses drops to 1 and gets the
    // break sound on this same hit.
    if (timesToUse == 1) damageObject.SetHitSFX(breakSound);
}

engine::GameObject* Weapon::BreakWeapon() {
    if (!WeaponEndState.IsSet() || !handObject) return nullptr;
    return engine::Assets::Instantiate(WeaponEndState.name, handObject->transform()->position(),
                                       engine::Quaternion(1, 0, 0, 0));
}
