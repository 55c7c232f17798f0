#include "missions/PubController.hpp"

#include "core/base/Extensions.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameStateController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "vehicles/SongsController.hpp"

SKY_DEFINE_COMPONENT(PubController) {
    r.Field("waitTimeToCallTaskComplete", &PubController::waitTimeToCallTaskComplete);
    r.Field("playerPositionToAsignInPub", &PubController::playerPositionToAsignInPub);
    r.Field("playerPositionToAsignOutOfPub", &PubController::playerPositionToAsignOutOfPub);
    r.Field("pubEnvironment", &PubController::pubEnvironment);
    r.Method("EnterIntoPub", &PubController::EnterIntoPub);
    r.Method("ExitOutofPub", &PubController::ExitOutofPub);
}

void PubController::StopSwitches() {
    StopCoroutine(pubEnterCoroutine);
    StopCoroutine(pubExitCoroutine);
}

void PubController::EnterIntoPub() {
    if (FadeInOutController* fader = FadeInOutController::Instance()) fader->AutoFadeInOut(1.f, waitTimeToCallTaskComplete, true);
    StopSwitches();
    pubEnterCoroutine = StartCoroutine(Switch(true));
    if (GameStateController* state = GameStateController::Instance()) state->isCurrentlyInPub = true;
    if (SongsController::HasInstance()) SongsController::Instance()->ResumeRadio();
    engine::Report::Note("pub entering");
}

void PubController::ExitOutofPub() {
    if (FadeInOutController* fader = FadeInOutController::Instance()) fader->AutoFadeInOut(1.f, waitTimeToCallTaskComplete, true);
    StopSwitches();
    pubExitCoroutine = StartCoroutine(Switch(false));
    if (GameStateController* state = GameStateController::Instance()) state->isCurrentlyInPub = false;
    if (SongsController::HasInstance()) SongsController::Instance()->OnDisableCallBack();
    engine::Report::Note("pub leaving");
}

engine::Routine PubController::Switch(bool inside) {
    co_await engine::WaitForSecondsRealtime(waitTimeToCallTaskComplete);
    while (true) {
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
    if (spot && player) TransformExtensions::PlacePlayer(player, spot->transform()->position());
    engine::Report::Note(inside ? "pub entered" : "pub left",
                         {{"inside", inside}, {"position", player ? std::vector<float>{player->position().x, player->position().y, player->position().z} : std::vector<float>{}}});
}
