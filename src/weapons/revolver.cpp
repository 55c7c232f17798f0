/*
 * Paces the gun by its clips: while one plays, a shot, a new reload and the grenade step all wait.
 * Update runs the shared gun steps, redraws the cartridges from bulletactivator and fires while
 * Fire is held. A reload is one coroutine that opens the cylinder, loads round by round and closes
 * it. It keeps two counts, the cartridges shown and the rounds loaded, which differ while a
 * chamber is being filled.
 */
#include "weapons/revolver.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioSource.hpp"

SKY_DEFINE_COMPONENT(revolver) {
    using V = revolver;
    r.Field("speed", &V::speed);
    r.Field("toreloadSound", &V::toreloadSound);
    r.Field("reloadonceSound", &V::reloadonceSound);
    r.Field("reloadlastSound", &V::reloadlastSound);
    r.Field("bullet1", &V::bullet1);
    r.Field("bullet2", &V::bullet2);
    r.Field("bullet3", &V::bullet3);
    r.Field("bullet4", &V::bullet4);
    r.Field("bullet5", &V::bullet5);
    r.Field("bullet6", &V::bullet6);
    r.Field("bulletactivator", &V::bulletactivator);
    r.Field("toreloadAnim", &V::toreloadAnim);
    r.Field("reloadonceAnim", &V::reloadonceAnim);
    r.Field("reloadlastAnim", &V::reloadlastAnim);
    r.Field("reloadB1Anim", &V::reloadB1Anim);
    r.Field("reloadB2Anim", &V::reloadB2Anim);
    r.Field("reloadB3Anim", &V::reloadB3Anim);
    r.Field("reloadB4Anim", &V::reloadB4Anim);
    r.Field("reloadB5Anim", &V::reloadB5Anim);
    r.Field("reloadB6Anim", &V::reloadB6Anim);
    r.Field("myanimation", &V::myanimation);
}

void revolver::Awake() {
    HitscanGun::Awake();
    myanimation = GetComponent<engine::Animation>();
    if (!myanimation) {
        myanimation = gameObject()->AddComponent<engine::Animation>();
        myanimation->playAutomatically = false;
    }
    // The gun's clips, so that each can be played by name.
    for (const engine::AnimationClip* c :
         {&fireAnim, &readyAnim, &hideAnim, &toreloadAnim, &reloadonceAnim, &reloadlastAnim, &reloadB1Anim,
          &reloadB2Anim, &reloadB3Anim, &reloadB4Anim, &reloadB5Anim, &reloadB6Anim})
        if (!c->name.empty() && !myanimation->GetState(c->name)) {
            // The copy is set to play once, whatever the source says: a looping clip would keep
            // ClipPlaying true and block the shots for good.
            engine::AnimationClip once = *c;
            once.wrapMode = engine::WrapMode::Once;
            myanimation->AddClip(once);
        }
}

// A clip left over from before the gun was put away would count as playing and hold back the first
// shot.
void revolver::OnEnable() {
    HitscanGun::OnEnable();
    StopClips();
}

void revolver::OnDisable() {
    HitscanGun::OnDisable();
    StopClips();
}

void revolver::Start() {
    StopClips();
    onstart();
}

bool revolver::ClipPlaying() const { return myanimation && myanimation->isPlaying(); }

void revolver::StopClips() {
    if (engine::Animation* a = myanimation.get()) a->Stop();
}

float revolver::PlayClip(const engine::AnimationClip& clip, float clipSpeed) {
    engine::Animation* a = myanimation.get();
    // The length is returned even when nothing can be played, so a reload keeps its timing without
    // a clip player or a clip name.
    if (!a || clip.name.empty()) return clip.length;
    if (engine::AnimationState* s = a->GetState(clip.name)) s->speed = clipSpeed;
    a->Play(clip.name);
    // Not divided by clipSpeed; fire is the one caller that passes a speed, and it ignores the
    // result.
    return clip.length;
}

void revolver::onstart() {
    StopClips();
    if (!BeginSetUp()) return;
    FinishSetUp();
    PlayClip(readyAnim);
}

void revolver::doRetract() { PlayClip(hideAnim); }

void revolver::ShowCylinder() {
    // Which cartridges each count shows (bit i: bullet i+1).
    static constexpr int kShown[7] = {0b000000, 0b010000, 0b110000, 0b110100, 0b111100, 0b111110, 0b111111};
    // A count outside 0 to 6 has no entry in the table, so the cartridges stay as they were.
    if (bulletactivator < 0 || bulletactivator > 6) return;
    const TransformRef* bullets[6] = {&bullet1, &bullet2, &bullet3, &bullet4, &bullet5, &bullet6};
    // A count of 3 reads 0b110100: bits 2, 4 and 5 are set, so bullets 3, 5 and 6 show.
    for (int i = 0; i < 6; ++i) Show(*bullets[i], (kShown[bulletactivator] >> i) & 1);
}

void revolver::Update() {
    ManualReloadStep();
    if (!ClipPlaying()) GrenadeStep();
    ReadinessStep();
    ShowCylinder();
    EmptyClipStep();
    // No fire interval: the fire clip paces the shots.
    if (isreloading || !canfire) {
        ShowAim(false);
        return;
    }
    ShowAim(true);
    if (FireHeld() && tempAmmo() > 0) fire();
}

void revolver::fire() {
    // Update calls this in each frame with Fire held; this test spaces the shots. A fire clip of
    // 0.6 seconds at speed 2 allows one about every 0.3 seconds.
    if (ClipPlaying()) return;
    StartCoroutine(FlashRoutine(muzzle, muzzlesmoke));
    FireHitscan(muzzle.get());
    GlobalAudioPlayer::PlayGunSoundAtPosition(fireSound, transform()->position());
    PlayClip(fireAnim, fireAnimSpeed);
    SpendOne();
    Note("shot fired");
    if (tempAmmo() <= 0) reload();
}

void revolver::reload() {
    if (!MayReload() || ClipPlaying()) return;
    Note("reload started", {{"length", toreloadAnim.length}});
    setreload();
}

engine::RoutineHandle revolver::setreload() { return StartCoroutine(SetReloadRoutine()); }

// Must follow the order of the table in ShowCylinder: going from 2 to 3 shown adds bullet 3, so 2
// returns the clip for bullet 3.
const engine::AnimationClip& revolver::ChamberClip(int shown) const {
    switch (shown) {
        case 0: return reloadB5Anim;
        case 1: return reloadB6Anim;
        case 2: return reloadB3Anim;
        case 3: return reloadB4Anim;
        case 4: return reloadB2Anim;
        default: return reloadB1Anim;
    }
}

engine::Routine revolver::SetReloadRoutine() {
    isreloading = true;
    canaim = false;
    SetCanSwitch(false);
    PlayOn(myAudioSource.get(), toreloadSound);
    const float open = PlayClip(toreloadAnim);
    co_await engine::WaitForSeconds(0.6f * open);
    ejectshell(shellejectdelay);
    // From here the cylinder shows what is really left; until now it kept the count of the last
    // reload.
    bulletactivator = tempAmmo();
    Note("cylinder opened", {{"shown", bulletactivator}});
    co_await engine::WaitForSeconds(0.4f * open);
    // The total includes the loaded rounds, so the difference is the reserve. With 6 chambers, 2
    // loaded and 5 in total, three rounds go in and the loop stops at 5.
    while (tempAmmo() < clipSize && totalAmmosInDB() - tempAmmo() >= 1) {
        const engine::AnimationClip& chamber = ChamberClip(bulletactivator);
        const float length = PlayClip(chamber);
        PlayOn(myAudioSource.get(), reloadonceSound);
        // Raised after the clip is chosen, since ChamberClip needs the old count. The cartridge
        // shows as its clip starts, but counts as loaded only once the clip is over.
        ++bulletactivator;
        Note("chamber loading", {{"clipName", chamber.name}});
        co_await engine::WaitForSeconds(length);
        SetTempAmmo(tempAmmo() + 1);
    }
    PlayOn(myAudioSource.get(), reloadlastSound);
    co_await engine::WaitForSeconds(PlayClip(reloadlastAnim));
    Note("gun reloaded");
    isreloading = false;
    canaim = true;
    SetCanSwitch(true);
}

engine::RoutineHandle revolver::ejectshell(float waitTime) {
    return StartCoroutine(EjectLooseShellsRoutine(waitTime, shellPos, pollShellIndex));
}
