#pragma once
// A missile launcher: shots spaced by its fire rate, its own ammunition and reload, muzzle
// points in turn, spread, flashes and shells, lock-on to targets of its tags within a cone and
// range, the aim along its forward axis (or the camera ray through the pointer), and the
// crosshair and lock-on marks drawn in immediate mode.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/audio/AudioClip.hpp"
#include "weapons/Drakmor/WeaponBase.hpp"

#include <string>
#include <vector>

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

namespace Drakmor {

class WeaponLauncher : public WeaponBase {
    SKY_COMPONENT(WeaponLauncher, WeaponBase)
public:
    bool OnActive = false;
    bool Seeker = false;
    bool OnScreenAiming = false;
    float AimDirection = 0.8f;
    int MaxAimRange = 10000;
    bool SnapCrosshair = true;
    std::vector<engine::Ref<engine::Transform>> MissileOuter;
    engine::TemplateRef Missile;
    float FireRate = 0.1f;
    float Spread = 1;
    float ForceShoot = 8000;
    int NumBullet = 1;
    int Ammo = 10;
    int AmmoMax = 10;
    bool InfinityAmmo = false;
    float ReloadTime = 1;
    bool ShowCrosshair = true;
    std::string CrosshairTexture;
    bool ShowHUD = true;
    std::string TargetLockOnTexture, TargetLockedTexture;
    float DistanceLock = 200;
    float TimeToLock = 2;
    engine::TemplateRef Shell;
    float ShellLifeTime = 4;
    std::vector<engine::Ref<engine::Transform>> ShellOuter;
    int ShellOutForce = 300;
    engine::TemplateRef Muzzle;
    float MuzzleLifeTime = 2;
    engine::Vector3 ShakeForce{0, 1, 0};
    std::vector<engine::AudioClipPtr> SoundGun;
    engine::AudioClipPtr SoundReloading, SoundReloaded;
    float timetolockcount = 0;
    float nextFireTime = 0;
    engine::Ref<engine::GameObject> target;
    engine::Vector3 torqueTemp{0, 0, 0};
    float reloadTimeTemp = 0;
    engine::Ref<engine::AudioSource> audioSource;
    bool Reloading = false;
    float ReloadingProcess = 0;
    engine::TemplateRef CrosshairObject;
    engine::Ref<engine::GameObject> crosshair;
    std::string Icon;
    engine::Vector3 AimPoint{0, 0, 0};
    engine::Ref<engine::GameObject> AimObject;
    engine::Vector3 crosshairPos{0, 0, 0};
    int currentOuter = 0;

    // One shot when the spacing allows and a shot is left; refused calls change nothing.
    void Shoot(bool isShootFromPlayer);
    void Unlock();
    engine::Camera* CurrentCamera() const;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnGUI();

private:
    // The direction to `go` from the launcher is inside its cone and range.
    bool InCone(const engine::GameObject* go) const;
    void Seek();
    void SpawnShell();
    const std::string& MissileTag();
    std::string missileTag_, missileTagFor_;
};

}  // namespace Drakmor
