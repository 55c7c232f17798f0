/*
 * Moves the player into and out of a gun store and opens or closes its counter screen while the
 * display is dark. The four public callbacks go through Begin, which starts a fade and a Switch
 * coroutine for that entry; Switch waits, then polls the fade image, and Apply makes the scene
 * change once the image is nearly opaque or there is none. The helpers skip a missing player or
 * event caller, so a partly wired scene still gets the rest of the change. Apply ends with a
 * WeaponReport note.
 */
#include "weapons/GunStoreController.hpp"

#include "core/base/EventCaller.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Image.hpp"
#include "weapons/GunsStoreSelectionController.hpp"
#include "weapons/PlayersToEnableContainer.hpp"
#include "weapons/WeaponReport.hpp"

SKY_DEFINE_COMPONENT(GunStoreController) {
    using G = GunStoreController;
    r.Field("waitTimeToCallTaskComplete", &G::waitTimeToCallTaskComplete);
    r.Field("playerPositionToAsignInGunStore", &G::playerPositionToAsignInGunStore);
    r.Field("playerPositionToAsignOutOfGunStore", &G::playerPositionToAsignOutOfGunStore);
    r.Field("gunStoreEnvironment", &G::gunStoreEnvironment);
    r.Field("objectToEnableOnTrigger", &G::objectToEnableOnTrigger);
    r.Field("playerPositionToSetOnSelectionClosed", &G::playerPositionToSetOnSelectionClosed);
    r.Field("enableMapSystemEventCaller", &G::enableMapSystemEventCaller);
    r.Field("disableMapSystemEventCaller", &G::disableMapSystemEventCaller);
    r.Field("enableTouchInputEventCaller", &G::enableTouchInputEventCaller);
    r.Field("disableTouchInputEventCaller", &G::disableTouchInputEventCaller);
    r.Field("playersToEnableContainer", &G::playersToEnableContainer);
    r.Field("gunsStoreSelectionController", &G::gunsStoreSelectionController);
    r.Method("EnterIntoGunStore", &G::EnterIntoGunStore);
    r.Method("ExitOutofGunStore", &G::ExitOutofGunStore);
    r.Method("OnTriggerEnterFunctionCallBack", &G::OnTriggerEnterFunctionCallBack);
    r.Method("OnTriggerExitFunctionCallBack", &G::OnTriggerExitFunctionCallBack);
    r.Method("SetPlayerPositionAndRotation", &G::SetPlayerPositionAndRotation);
}

namespace {
// Indexed by Entry in Apply, so order and count must follow the enum: kOpen is 2 and reports
// "store counter opened".
const char* kEntryNames[] = {"store entered", "store left", "store counter opened", "store counter closed"};

engine::Transform* PlayerTransform() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->transform() : nullptr;
}
// A placement: the body's speed goes with it, so a fall does not carry on at the new place.
void PutPlayer(const engine::Vector3* position, const engine::Quaternion* rotation) {
    engine::Transform* player = PlayerTransform();
    if (!player) return;
    // A null pointer leaves that part as it is: walking in or out passes no rotation, so the
    // player keeps facing the same way.
    if (position) player->SetPosition(*position);
    if (rotation) player->SetRotation(*rotation);
    if (auto* body = player->GetComponent<engine::Rigidbody>()) body->SetVelocity({0, 0, 0});
}
void Raise(const engine::Ref<EventCaller>& caller) {
    if (EventCaller* c = caller.get()) c->RaiseEvent();
}
}  // namespace

void GunStoreController::EnterIntoGunStore() { Begin(kWalkIn, waitTimeToCallTaskComplete); }
void GunStoreController::ExitOutofGunStore() { Begin(kWalkOut, waitTimeToCallTaskComplete); }
// The counter entries wait a fixed second, whereas walking in or out uses the tunable wait; the
// fade itself is given the tunable value in all four cases.
void GunStoreController::OnTriggerEnterFunctionCallBack() { Begin(kOpen, 1.f); }
void GunStoreController::OnTriggerExitFunctionCallBack() { Begin(kClose, 1.f); }

void GunStoreController::Begin(Entry entry, float realWait) {
    if (FadeInOutController* fader = FadeInOutController::Instance()) fader->AutoFadeInOut(1.f, waitTimeToCallTaskComplete, true);
    // Only this entry point's own routine is replaced.
    StopCoroutine(routines_[entry]);
    // With a handle per entry, a repeated trigger restarts its own wait, while a pending close
    // keeps running when an open begins.
    routines_[entry] = StartCoroutine(Switch(entry, realWait));
}

engine::Routine GunStoreController::Switch(Entry entry, float realWait) {
    // Real time, so a paused or slowed game clock does not hold up the change.
    co_await engine::WaitForSecondsRealtime(realWait);
    while (true) {
        // Looked up again on each pass, because the coroutine sleeps between frames and a pointer
        // kept from an earlier frame could be stale.
        FadeInOutController* fader = FadeInOutController::Instance();
        engine::Image* image = fader ? fader->screenFadeImage.get() : nullptr;
        // Without a fader there is no black screen to wait for.
        if (!image || image->color.a >= 0.95f) break;
        co_await engine::WaitForEndOfFrame();
    }
    Apply(entry);
}

void GunStoreController::Apply(Entry entry) {
    switch (entry) {
        case kWalkIn:
            // The interior is switched on before the player is put inside it.
            if (engine::GameObject* inside = gunStoreEnvironment.get()) inside->SetActive(true);
            if (engine::Transform* at = playerPositionToAsignInGunStore.get()) {
                const engine::Vector3 p = at->position();
                PutPlayer(&p, nullptr);
            }
            break;
        case kWalkOut:
            if (engine::GameObject* inside = gunStoreEnvironment.get()) inside->SetActive(false);
            if (engine::Transform* at = playerPositionToAsignOutOfGunStore.get()) {
                const engine::Vector3 p = at->position();
                PutPlayer(&p, nullptr);
            }
            break;
        case kOpen:
            for (auto& o : objectToEnableOnTrigger)
                if (engine::GameObject* g = o.get()) g->SetActive(true);
            Raise(disableMapSystemEventCaller);
            Raise(disableTouchInputEventCaller);
            if (GunsStoreSelectionController* screen = gunsStoreSelectionController.get()) screen->SetIsGunStoreOpened(true);
            break;
        case kClose:
            for (auto& o : objectToEnableOnTrigger)
                if (engine::GameObject* g = o.get()) g->SetActive(false);
            // Each event raised in kOpen has its counterpart here, and the same objects are
            // switched back; a step added to one case needs its pair in the other.
            Raise(enableMapSystemEventCaller);
            Raise(enableTouchInputEventCaller);
            if (GunsStoreSelectionController* screen = gunsStoreSelectionController.get()) screen->SetIsGunStoreOpened(false);
            SetPlayerPositionAndRotation(playerPositionToSetOnSelectionClosed.get());
            if (PlayersToEnableContainer* showroom = playersToEnableContainer.get()) showroom->DisableAllPlayers();
            break;
        default:
            break;
    }
    engine::Json detail = engine::Json::object();
    // Read after the switch, so the note holds where the player ended up; without a player the key
    // is left out.
    if (engine::Transform* p = PlayerTransform())
        detail["at"] = engine::Json::array({p->position().x, p->position().y, p->position().z});
    WeaponReport::Note(kEntryNames[entry], detail);
}

// kClose passes its spot's pointer unchecked, so an unset spot ends here and leaves the player
// where they stand.
void GunStoreController::SetPlayerPositionAndRotation(engine::Transform* targetTransform) {
    if (!targetTransform) return;
    const engine::Vector3 p = targetTransform->position();
    const engine::Quaternion q = targetTransform->rotation();
    PutPlayer(&p, &q);
}
