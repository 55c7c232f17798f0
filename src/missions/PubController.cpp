/*
 * Moves the player into and out of the pub behind a screen fade. Enter and exit take the same
 * course: start the fade, cancel any waiting switch, start a new one, then set the shared inside
 * flag and the radio. The Switch routine does the visible part later, once its delay has run and
 * the screen is dark. One report goes out at the request and another when the switch is done.
 */
#include "missions/PubController.hpp"

#include "core/base/Extensions.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "player/PlayerReport.hpp"
#include "vehicles/SongsController.hpp"

SKY_DEFINE_COMPONENT(PubController) {
    r.Field("waitTimeToCallTaskComplete", &PubController::waitTimeToCallTaskComplete);
    r.Field("playerPositionToAsignInPub", &PubController::playerPositionToAsignInPub);
    r.Field("playerPositionToAsignOutOfPub", &PubController::playerPositionToAsignOutOfPub);
    r.Field("pubEnvironment", &PubController::pubEnvironment);
    r.Method("EnterIntoPub", &PubController::EnterIntoPub);
    r.Method("ExitOutofPub", &PubController::ExitOutofPub);
}

// Stops both handles whichever way the player is going, so an exit also cancels an enter that is
// still waiting for black.
void PubController::StopSwitches() {
    StopCoroutine(pubEnterCoroutine);
    StopCoroutine(pubExitCoroutine);
}

void PubController::EnterIntoPub() {
    if (FadeInOutController* fader = FadeInOutController::Instance()) fader->AutoFadeInOut(1.f, waitTimeToCallTaskComplete, true);
    StopSwitches();
    pubEnterCoroutine = StartCoroutine(Switch(true));
    if (GameStateController* state = GameStateController::Instance()) state->isCurrentlyInPub = true;
    // The saved song, then the radio on: the pub's music.
    if (SongsController::HasInstance()) SongsController::Instance()->OnEnableCallBack();
    Note("pub entering");
}

void PubController::ExitOutofPub() {
    if (FadeInOutController* fader = FadeInOutController::Instance()) fader->AutoFadeInOut(1.f, waitTimeToCallTaskComplete, true);
    StopSwitches();
    pubExitCoroutine = StartCoroutine(Switch(false));
    if (GameStateController* state = GameStateController::Instance()) state->isCurrentlyInPub = false;
    if (SongsController::HasInstance()) SongsController::Instance()->OnDisableCallBack();
    Note("pub leaving");
}

engine::Routine PubController::Switch(bool inside) {
    // Counts real time, so the wait goes on even while game time is paused or slowed.
    co_await engine::WaitForSecondsRealtime(waitTimeToCallTaskComplete);
    while (true) {
        // The fader is looked up again on each pass. With no fader or image there is no black to
        // wait for, so the switch goes ahead; an alpha of 0.9 waits another frame, 0.95 does not.
        FadeInOutController* fader = FadeInOutController::Instance();
        engine::Image* image = fader ? fader->screenFadeImage.get() : nullptr;
        // The loading background hides the switch as well as the black does.
        if (!image || image->color.a >= 0.95f || FadeInOutController::IsLoadingPanelShown()) break;
        co_await engine::WaitForEndOfFrame();
    }
    if (engine::GameObject* room = pubEnvironment.get()) room->SetActive(inside);
    engine::GameObject* spot = (inside ? playerPositionToAsignInPub : playerPositionToAsignOutOfPub).get();
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    engine::Transform* player = scene ? scene->CurrentPlayer().PlayerTransform() : nullptr;
    // Without a spot or a player only the move is skipped: the room has already been toggled and
    // the report still follows.
    if (spot && player) TransformExtensions::PlacePlayer(player, spot->transform()->position());
    Note(inside ? "pub entered" : "pub left");
}

// The flag changes before the first report and the room only later, so entering a hidden pub
// normally gives inside true with shown false, then both true.
void PubController::Note(const char* what) const {
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    engine::Json d = PlayerReport::Detail(player ? player->gameObject() : nullptr);
    GameStateController* state = GameStateController::Instance();
    d["inside"] = state && state->isCurrentlyInPub;
    d["shown"] = pubEnvironment.get() && pubEnvironment->activeSelf();
    d["radio"] = SongsController::HasInstance() && SongsController::Instance()->isRadioActive;
    engine::Report::Note(what, d);
}
