#pragma once
// The revolver: six chambers shown as cartridges, every clip played by name on the gun's legacy
// clip player, which also paces the shots. A reload opens the cylinder, ejects the casings and
// fills one chamber at a time.
#include "weapons/HitscanGun.hpp"

class revolver : public HitscanGun {
    SKY_COMPONENT(revolver, HitscanGun)
public:
    float speed = 1;
    engine::AudioClipPtr toreloadSound, reloadonceSound, reloadlastSound;
    TransformRef bullet1, bullet2, bullet3, bullet4, bullet5, bullet6;
    int bulletactivator = 6;
    engine::AnimationClip toreloadAnim{}, reloadonceAnim{}, reloadlastAnim{};
    engine::AnimationClip reloadB1Anim{}, reloadB2Anim{}, reloadB3Anim{}, reloadB4Anim{}, reloadB5Anim{},
        reloadB6Anim{};
    engine::Ref<engine::Animation> myanimation;

    void onstart() override;
    void reload() override;
    void fire() override;
    void doRetract() override;
    engine::RoutineHandle setreload();
    engine::RoutineHandle ejectshell(float waitTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    // The chamber clip filled next with `shown` cartridges already in the cylinder.
    const engine::AnimationClip& ChamberClip(int shown) const;

private:
    bool ClipPlaying() const;
    void StopClips();
    // Plays a clip by name; returns its length.
    float PlayClip(const engine::AnimationClip& clip, float clipSpeed = 1);
    void ShowCylinder();
    engine::Routine SetReloadRoutine();
};
