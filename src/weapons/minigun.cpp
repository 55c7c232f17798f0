/*
 * Lets the barrels' spin decide when the gun may fire. The input sets two targets,
 * barrelsrotatespeed and pitchspeed, and the actual spin and pitch, wantedspeed and wantedpitch,
 * ease towards them. Easing comes before the input is read, so a press reaches the spin one frame
 * later. The spin then starts or stops the motor sound and sets canfire, before the shared
 * empty-clip and firing steps run.
 */
#include "weapons/minigun.hpp"

#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/audio/AudioSource.hpp"
#include "weapons/RaycastFireController.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(minigun) {
    using M = minigun;
    r.Field("servoAudioSource", &M::servoAudioSource);
    r.Field("servosound", &M::servosound);
    r.Field("barrels", &M::barrels);
    r.Field("barrelrotatedirection", &M::barrelrotatedirection);
    r.Field("barrelsrotatespeed", &M::barrelsrotatespeed);
    r.Field("pitchspeed", &M::pitchspeed);
    r.Field("ammoToReload", &M::ammoToReload);
    r.Field("smoothdamping", &M::smoothdamping);
    r.Field("shotinterval", &M::shotinterval);
    r.Field("canfire2", &M::canfire2);
}

void minigun::Awake() {
    HitscanGun::Awake();
    if (!servoAudioSource) {
        servoAudioSource = gameObject()->AddComponent<engine::AudioSource>();
        // Update alone starts the motor sound, once the barrels turn; an added source must not
        // play by itself.
        servoAudioSource->playOnAwake = false;
    }
}

void minigun::onstart() {
    if (!BeginSetUp()) return;
    PlayOn(myAudioSource.get(), readySound);
    // The spin decides when it may fire.
    canaim = true;
}

void minigun::Update() {
    const float dt = engine::Time::deltaTime();
    // 1.
    ManualReloadStep();
    // 2. The spin and the motor's pitch close a share of their gap each frame.
    const float k = std::min(1.f, 2.f * dt);
    // At 50 frames a second the share is 0.04, so from rest towards 600 the first step gives 24,
    // and 500 is reached after about 0.9 seconds. The cap of 1 makes a frame longer than half a
    // second land on the target instead of beyond it.
    wantedspeed += (barrelsrotatespeed - wantedspeed) * k;
    wantedpitch += (pitchspeed - wantedpitch) * k;
    engine::AudioSource* motor = servoAudioSource.get();
    if (motor) motor->pitch = wantedpitch;
    if (engine::Transform* b = barrels.get()) b->Rotate(barrelrotatedirection * dt * wantedspeed);
    // 3.
    if (GrenadeAsked(canfire2)) StartCoroutine(GrenadeRoutine(grenadethrower, &canfire2, &retract, &canaim));
    // 4.
    const bool running = PlayerRuns();
    const bool fireButton = engine::Input::GetButton("Fire");
    if (retract) {
        canaim = false;
        canfire = false;
    }
    if (running && !fireButton) {
        canfire = false;
        pitchspeed = 0.3f;
        barrelsrotatespeed = 0;
    } else if ((AimHeld() || fireButton) && canaim && !running) {
        // Aiming alone is enough to spin up, so a player who aims first has less or no wait when
        // Fire is pressed. Running leads to the other branches, where the target falls to 0.
        barrelsrotatespeed = kFullSpin;
        pitchspeed = 1;
        inaccuracy = spreadAim;
    } else {
        barrelsrotatespeed = 0;
        pitchspeed = 0.3f;
        inaccuracy = spreadNormal;
    }
    // Handed over before the firing step, so a shot in this frame already has the spread just
    // chosen.
    if (RaycastFireController* shooter = weaponfirer()) shooter->inaccuracy = inaccuracy;
    // 5.
    if (wantedspeed < kMotorSpin) {
        // Easing only approaches 0, so a small threshold ends the sound. From a spin of 600 that
        // takes a little under four seconds.
        if (motor && motor->isPlaying()) {
            motor->Stop();
            Note("motor stopped", {{"spin", wantedspeed}});
        }
    } else {
        if (motor && !motor->isPlaying()) {
            motor->clip = servosound;
            motor->loop = true;
            motor->Play();
        }
        // A spin of 499 does not allow firing yet; 500 does.
        canfire = wantedspeed >= kFiringSpin;
    }
    // 6. to 8.
    EmptyClipStep();
    FireTimingStep();
}

void minigun::reload() {
    if (!MayReload()) return;
    Note("reload started", {{"length", reloadAnim.length}});
    setreload(reloadAnim.length);
    PlayOn(myAudioSource.get(), reloadSound);
    SetAnimatorTrigger("Reload");
}

engine::RoutineHandle minigun::setreload(float waitTime) { return StartCoroutine(SetReloadRoutine(waitTime)); }

engine::Routine minigun::SetReloadRoutine(float waitTime) {
    SetCanSwitch(false);
    isreloading = true;
    SetAnimatorBool("isReloading", true);
    canaim = false;
    co_await engine::WaitForSeconds(0.5f * waitTime);
    // LoadByRule is called inside the note's argument, so removing the note would remove the
    // loading with it.
    Note("gun reloaded", {{"loaded", LoadByRule()}});
    co_await engine::WaitForSeconds(0.5f * waitTime);
    EndReload();
}

void minigun::fire() {
    ShootOnce(muzzle, muzzlesmoke);
    ejectshell(shellejectdelay);
    // Tested after the shot, so the round that empties the clip also starts the reload.
    if (tempAmmo() <= 0) reload();
}
