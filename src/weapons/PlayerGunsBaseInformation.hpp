#pragma once
// The base of every player gun: its bullet type, rays per shot, the bullets loaded in its clip
// and the clip size. The count of all bullets of the type (the loaded ones included) lives in
// the live bullet counts; every shot lowers both the clip and that count by one.
//
// It also carries what every gun of the rack does the same way: the look-ups of the player's
// parts, the touch controls a gun reads, the load rule of a reload, the muzzle flash, the
// casings and the grenade throw, so each gun class only says how it differs.
#include "core/base/EnumsClass.hpp"
#include "engine/Json.hpp"
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"

namespace engine {
class Animator;
class AudioSource;
}  // namespace engine

class PlayerCharacterScriptsContainer;
class PlayerShootingController;
class RaycastFireController;
class WeaponSelector;

class PlayerGunsBaseInformation : public engine::Component {
    SKY_COMPONENT(PlayerGunsBaseInformation, engine::Component)
public:
    using TransformRef = engine::Ref<engine::Transform>;

    BulletType bulletType = BulletType::_5p56mm;
    int projectilecount = 1;
    int _tempAmmo = 0;
    // Positive; a clip size below 1 is refused when the gun wakes (and reads as 1).
    int clipSize = 20;

    static constexpr float kHeldAxis = 0.1f;

    int tempAmmo() const { return _tempAmmo; }
    // Refreshes the HUD's ammunition text and bar while a player registry lives.
    void SetTempAmmo(int value);
    // The live count of the bullet type the hitscan shooter carries; 0 without live counts.
    int totalAmmosInDB() const;
    void SetTotalAmmosInDB(int value);
    int clips() const { return totalAmmosInDB() / ClipSize(); }
    int ammoRemainderWithClipSize() const { return totalAmmosInDB() % ClipSize(); }
    int ClipSize() const { return clipSize > 0 ? clipSize : 1; }

    engine::Transform* player() const;
    PlayerCharacterScriptsContainer* PCSCInstance() const;
    RaycastFireController* weaponfirer() const;
    PlayerShootingController* playerShooterController() const;
    WeaponSelector* inventory() const;

    // "Fire" (button, or axis above 0.1) and "Aim" the same way.
    static bool FireHeld();
    static bool AimHeld();
    // The special weapons also take "Fire1".
    static bool AnyFireHeld();
    // The player runs in shooting mode.
    bool PlayerRuns() const;

    void Awake() override;
    // Makes this the shooting controller's gun and hands its bullet type to the hitscan shooter.
    void OnEnable() override;

protected:
    // The load rule: min(clipSize - clip, count - clip), never below 0, into the clip. Returns it.
    int LoadByRule(int most = 1 << 30);
    // One round: clip - 1, then count - 1.
    void SpendOne();
    // The gun's statistics into the hitscan shooter.
    void CopyStatistics(float inaccuracy, float damage, float range, float force) const;
    // One hitscan shot from `muzzle`.
    void FireHitscan(engine::Transform* muzzle) const;
    // Not looping, volume 1.
    static void PlayOn(engine::AudioSource* source, const engine::AudioClipPtr& clip);
    // The click of an empty gun, when the source is idle.
    static void ClickWhenIdle(engine::AudioSource* source, const engine::AudioClipPtr& clip);
    static void Show(const TransformRef& t, bool on);
    void SetCanSwitch(bool on) const;
    void ShowAim(bool on) const;
    void Note(const char* what, const engine::Json& extra = engine::Json::object());
    // A reload begins: the animator's "isReloading" and "Reload", the reload sound, the note.
    void AnnounceReload(engine::Animator* animator, engine::AudioSource* source, const engine::AudioClipPtr& clip,
                        float length);

    // The flash (one smoke particle, a random roll, 0.05 s).
    engine::Routine FlashRoutine(TransformRef muzzle, TransformRef smoke);
    // A casing from the pool after `waitTime`, pushed and turned as every gun throws it.
    engine::Routine EjectShellRoutine(float waitTime, TransformRef at, int poolIndex);
    // After `waitTime`, one casing per empty place of the clip (clipSize - clip), without push or
    // turn: a cylinder or the barrels opened.
    engine::Routine EjectLooseShellsRoutine(float waitTime, TransformRef at, int poolIndex);
    // The grenade thrower shown for the length of its clip; `fireFlag` is held false meanwhile.
    engine::Routine GrenadeRoutine(TransformRef thrower, bool* fireFlag, bool* retract, bool* canaim);
    // "ThrowGrenade" with a grenade left and once a second across all guns.
    bool GrenadeAsked(bool fireFlag) const;
};
