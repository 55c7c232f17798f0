#pragma once
// One gun of an armed non-player character: a clip of ammunition, a timed reload, the muzzle
// flash, pooled casings and a particle tracer whose hits carry the gun's damage record.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "engine/animation/Animation.hpp"
#include "engine/audio/AudioClip.hpp"
#include "player/DamageObject.hpp"
#include "player/UnitState.hpp"
#include "weapons/PlayerGunInterface.hpp"

namespace engine {
class Animator;
class Transform;
}  // namespace engine
class AICharacterScriptsContainer;

class AIGunController : public engine::Component, public PlayerGunInterface {
    SKY_COMPONENT(AIGunController, engine::Component)
public:
    engine::Ref<engine::Animator> animator;
    DamageObject curentWeapon;
    engine::Ref<AICharacterScriptsContainer> AICharacterScriptsContainerInstance;
    engine::AudioClipPtr emptySound, fireSound, readySound, reloadSound;
    float inaccuracy = 0.02f;
    float spreadNormal = 0.08f;
    float recoil = 0.f;
    float recoilNormal = 5.f;
    engine::AnimationClip reloadAnim{};
    float extraLoadTimeToAddIn = 3.f;
    int pollShellIndex = 0;
    engine::Ref<engine::Transform> shellPos;
    float shellejectdelay = 0.f;
    int ammo = 60;
    int currentammo = 20;
    int clipSize = 20;
    engine::Ref<engine::Transform> muzzle;
    engine::Ref<engine::Transform> muzzlesmoke;
    engine::Ref<engine::Transform> clipShell;
    engine::Vector3 wantedrotation{0, 0, 0};
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    bool fireInput = false;
    // Hitscan settings of the gun family; non-player shots carry curentWeapon's damage.
    float range = 100.f;
    float damage = 50.f;
    float force = 500.f;
    int projectilecount = 1;

    void Init();
    // A shot in the gun's next frame.
    void Fire();
    // Re-arms the gun as onstart does.
    void doNormal() override { onstart(); }
    void doRetract() {}
    void onstart();
    // Asks for a reload; nothing while one runs, the gun is inactive or it may not reload.
    void Reload();

    void Update() override;

private:
    // The clip capacity as the asset gave it, kept from the first set-up.
    int assetClipSize_ = -1;
    void Shoot();
    engine::Routine MuzzleFlash();
    engine::Routine EjectShell();
    engine::Routine ReloadSequence(float clipLength);
    engine::Routine ShowClipShellAfter(float delay);
    UNITSTATE OwnerState();
    void SetOwnerBool(std::string_view name, bool value);
};
