/*
 * Takes one seat through a cycle: the trigger offers the seated character, ChangeCharacter or
 * DontChangeCharacter answers the offer, and SwapWhileBlack trades the seated character for the
 * one in use. `playerContainingIndex` picks both the model shown here and the entry in the scene's
 * player list, so the two lists must share one numbering. The saved selection, kept outside the
 * chair, decides who sits down afterwards. The chair needs a valid index before a swap, as the
 * initial -1 is refused.
 */
#include "player/ChairPositionInPlayerSelection.hpp"

#include "core/base/CoroutineExtensions.hpp"
#include "core/base/Extensions.hpp"
#include "core/base/FadeInOutController.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerReport.hpp"
#include "player/PlayerSelectionController.hpp"

using C = ChairPositionInPlayerSelection;

SKY_DEFINE_COMPONENT(ChairPositionInPlayerSelection) {
    r.Field("positionIndex", &C::positionIndex);
    r.Field("playerContainingIndex", &C::playerContainingIndex);
    r.Field("players", &C::players);
    r.Field("playerPositionToAssignOnPlayerChange", &C::playerPositionToAssignOnPlayerChange);
    r.Field("lastTimePlayerChange", &C::lastTimePlayerChange);
    r.Method("InitializeChairWithIndex", &C::InitializeChairWithIndex);
    r.Method("TriggeredEntered", &C::TriggeredEntered);
    r.Method("TriggeredExited", &C::TriggeredExited);
    r.Method("DontChangeCharacter", &C::DontChangeCharacter);
}

namespace {

void ShowSelectionPanel(bool show) {
    if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
        if (engine::GameObject* panel = ui->characterSelectionUIPanel.get()) panel->SetActive(show);
}

// A child collider may lack the tag, so the tag of the body it belongs to counts as well.
bool IsPlayer(engine::Collider* other) {
    if (!other) return false;
    if (other->CompareTag("Player")) return true;
    engine::Rigidbody* body = other->attachedRigidbody();
    return body && body->CompareTag("Player");
}

}  // namespace

void C::InitializeChairWithIndex(int playerIndexToHave) {
    playerContainingIndex = playerIndexToHave;
    // An index outside the list, such as -1, matches no model and so hides them all, leaving the
    // chair empty.
    for (int i = 0; i < static_cast<int>(players.size()); ++i)
        if (engine::GameObject* model = players[i].get()) model->SetActive(i == playerIndexToHave);
    PlayerReport::NoteAbout("chair seated", gameObject(), {{"chair", positionIndex}, {"character", playerIndexToHave}});
}

void C::OnTriggerEnter(engine::Collider* other) {
    if (IsPlayer(other)) TriggeredEntered();
}

void C::OnTriggerExit(engine::Collider* other) {
    if (IsPlayer(other)) TriggeredExited();
}

void C::TriggeredEntered() {
    // Keeps the offer from returning right after a swap: with a change at 20, an entry at 20.6 is
    // ignored and one at 21.5 counts. As the field starts at 0, entries in the first second of the
    // clock are ignored too.
    if (engine::Time::time() - lastTimePlayerChange < kChangeLockOut) return;
    PlayerSelectionController* hub = PlayerSelectionController::Instance();
    bool offered = false;
    for (auto& model : players) {
        engine::GameObject* m = model.get();
        // InitializeChairWithIndex leaves at most one model active, so this picks the seated one;
        // an empty chair offers nothing.
        if (!m || !m->activeInHierarchy()) continue;
        if (auto* a = m->GetComponent<engine::Animator>()) a->SetBool("Stand", true);
        if (hub) hub->currentlyPositionInTrigger = positionIndex;
        ShowSelectionPanel(true);
        offered = true;
    }
    if (offered) PlayerReport::Note("character offered", {{"chair", positionIndex}, {"character", playerContainingIndex}});
}

// There is no lock-out here, so walking away during that second still sits the model down and
// closes the panel.
void C::TriggeredExited() {
    PlayerSelectionController* hub = PlayerSelectionController::Instance();
    for (auto& model : players) {
        engine::GameObject* m = model.get();
        if (!m || !m->activeInHierarchy()) continue;
        if (auto* a = m->GetComponent<engine::Animator>()) a->SetBool("Stand", false);
        if (hub) hub->currentlyPositionInTrigger = -1;
        ShowSelectionPanel(false);
    }
}

void C::DontChangeCharacter() { ShowSelectionPanel(false); }

void C::ChangeCharacter() {
    ShowSelectionPanel(false);
    FadeInOutController* fader = FadeInOutController::Instance();
    if (fader) fader->AutoFadeInOut(1, 2, false);
    // Raised before the swap, while the former character is still the one in use.
    GameSignals::CharacterChangeChosen().Invoke();
    CoroutineExtensions* host = CoroutineExtensions::Instance();
    engine::Image* black = fader ? fader->screenFadeImage.get() : nullptr;
    if (host && black) {
        // The swap waits for the fade, and the chair may be gone by then, so the callback holds a
        // checked reference and not a bare `this`.
        host->ReturnEventWhenScreenIsBlack(black, [chair = engine::Ref<C>(this)] {
            if (chair) chair->SwapWhileBlack();
        });
    } else {
        // Nothing to fade: the change happens at once.
        SwapWhileBlack();
    }
}

void C::SwapWhileBlack() {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    if (!scene) return;
    auto& list = scene->playersListInScene;
    // Tested before anything is changed, so a refused swap leaves the players, the save and the
    // chair as they were.
    if (playerContainingIndex < 0 || playerContainingIndex >= static_cast<int>(list.size()) ||
        !list[playerContainingIndex]) {
        PlayerReport::Note("character change refused", {{"character", playerContainingIndex}});
        return;
    }
    PlayerCharacterScriptsContainer* chosen = list[playerContainingIndex].get();
    // Switched on before the others go off, so the scene is not left without an active player in
    // between.
    chosen->gameObject()->SetActive(true);
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (i != playerContainingIndex && list[i]) list[i]->gameObject()->SetActive(false);
    if (HealthSystem* h = chosen->healthSystem.get()) h->CurrentHp = h->MaxHp;
    // The spot is optional; without one the chosen character appears wherever it already stood.
    if (engine::Transform* spot = playerPositionToAssignOnPlayerChange.get()) {
        TransformExtensions::PlacePlayer(chosen->transform(), spot->position());
        chosen->transform()->SetRotation(spot->rotation());
    }
    // Must be read before the next line overwrites it, or the chair would seat the character just
    // chosen. With 0 saved and 2 in the chair, the save becomes 2 and the chair gets 0.
    const int former = PlayerSelectionController::SavedCharacter();
    PlayerPrefsHandler::SetCurrentSelectedPlayer(playerContainingIndex);
    PlayerReport::NoteAbout("character changed", chosen->gameObject(),
                            {{"character", playerContainingIndex}, {"former", former}, {"chair", positionIndex}});
    // Replaces `playerContainingIndex`, so each use of the chosen index has to come before this
    // call.
    InitializeChairWithIndex(former);
    lastTimePlayerChange = engine::Time::time();
}
