/*
 * Seats the characters not in use on the selection chairs and routes the panel's answers to one
 * chair. OnEnable deals out the characters; later ChangeCharacter and DontChangeCharacter act on
 * the chair at currentlyPositionInTrigger, an index this code reads but does not set. Both go
 * through SafeConditionToCheck before indexing the list.
 */
#include "player/PlayerSelectionController.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/GameObject.hpp"
#include "player/ChairPositionInPlayerSelection.hpp"
#include "player/PlayerReport.hpp"
#include "services/ShowAdsController.hpp"

using P = PlayerSelectionController;

SKY_DEFINE_COMPONENT(PlayerSelectionController) {
    Singleton<P>::ReflectSingleton(r);
    r.Field("currentlyPositionInTrigger", &P::currentlyPositionInTrigger);
    r.Field("playerSelectionContainer", &P::playerSelectionContainer);
    r.Field("chairPositionInPlayerSelections", &P::chairPositionInPlayerSelections);
    r.Method("ChangeCharacter", &P::ChangeCharacter);
    r.Method("DontChangeCharacter", &P::DontChangeCharacter);
    r.Method("RewardedAdCallBack", &P::RewardedAdCallBack);
}

int P::SavedCharacter() {
    const int def = 1;
    return PlayerPrefsHandler::GetSavedIndex("currentSelectedPlayer", def, kCharacterCount, def);
}

void P::OnEnable() {
    const int current = SavedCharacter();
    size_t next = 0;
    for (int i = 0; i < kCharacterCount; ++i) {
        // The character in use gets no chair. With character 1 saved, chair 0 shows character 0
        // and chair 1 shows character 2.
        if (i == current) continue;
        if (next >= chairPositionInPlayerSelections.size()) break;
        if (ChairPositionInPlayerSelection* chair = chairPositionInPlayerSelections[next].get()) {
            chair->positionIndex = static_cast<int>(next);
            chair->InitializeChairWithIndex(i);
        }
        // An empty chair slot still uses up its character, so the one meant for it is not moved to
        // the next chair.
        ++next;
    }
}

void P::ChangeCharacter() {
    ShowAdsController* ads = ShowAdsController::Instance();
    // Offline, or with no ad controller, the change stops here and the internet panel opens
    // instead.
    if (!ads || !ads->IsInternetAvailable()) {
        if (UIObjectsContainer* ui = UIObjectsContainer::Instance())
            if (engine::GameObject* panel = ui->turnOnInternetConnectionPanel.get()) panel->SetActive(true);
        PlayerReport::Note("character change offline", {{"chair", currentlyPositionInTrigger}});
        return;
    }
    Data_Container::currentRewardedAdId = kRewardedAdId;
    ads->ShowInterstitialAd(!ads->isAdmobLimited, false);
    // Whatever the ad did.
    RewardedAdCallBack();
}

void P::RewardedAdCallBack() {
    if (!SafeConditionToCheck()) return;
    if (ChairPositionInPlayerSelection* chair = chairPositionInPlayerSelections[currentlyPositionInTrigger].get())
        chair->ChangeCharacter();
}

void P::DontChangeCharacter() {
    if (!SafeConditionToCheck()) return;
    if (ChairPositionInPlayerSelection* chair = chairPositionInPlayerSelections[currentlyPositionInTrigger].get())
        chair->DontChangeCharacter();
}

// More than a test: when the index fits no chair, as with the initial -1, it also tells the chairs
// to decline, so a stale prompt does not stay open.
bool P::SafeConditionToCheck() {
    if (currentlyPositionInTrigger >= 0 &&
        currentlyPositionInTrigger < static_cast<int>(chairPositionInPlayerSelections.size()))
        return true;
    for (auto& chair : chairPositionInPlayerSelections)
        if (chair) chair->DontChangeCharacter();
    return false;
}
