#pragma once
// The character-selection spot: seats the two characters not in use on its chairs and answers
// the selection panel for the chair whose trigger the player is in.
#include "core/base/Singleton.hpp"

#include <vector>

class ChairPositionInPlayerSelection;

class PlayerSelectionController : public Singleton<PlayerSelectionController> {
    SKY_COMPONENT(PlayerSelectionController, Singleton<PlayerSelectionController>)
public:
    static constexpr int kCharacterCount = 3;
    static constexpr int kRewardedAdId = 301;

    int currentlyPositionInTrigger = -1;
    engine::Ref<engine::GameObject> playerSelectionContainer;
    std::vector<engine::Ref<ChairPositionInPlayerSelection>> chairPositionInPlayerSelections =
        std::vector<engine::Ref<ChairPositionInPlayerSelection>>(2);

    void OnEnable() override;

    void ChangeCharacter();
    void DontChangeCharacter();
    void RewardedAdCallBack();
    bool SafeConditionToCheck();

    // The saved character, limited to the characters there are (a damaged or foreign store
    // reads as the default).
    static int SavedCharacter();
};
