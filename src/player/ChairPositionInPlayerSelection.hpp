#pragma once
// One chair of the character-selection spot: it seats one of the characters not in use and,
// on an accepted change, swaps it with the player behind a fade.
#include "engine/Reflect.hpp"

#include <vector>

class ChairPositionInPlayerSelection : public engine::Component {
    SKY_COMPONENT(ChairPositionInPlayerSelection, engine::Component)
public:
    static constexpr float kChangeLockOut = 1.f;

    int positionIndex = 0;
    int playerContainingIndex = -1;
    // The seated models, one per character index.
    std::vector<engine::Ref<engine::GameObject>> players;
    engine::Ref<engine::Transform> playerPositionToAssignOnPlayerChange;
    float lastTimePlayerChange = 0;

    void InitializeChairWithIndex(int playerIndexToHave);
    void TriggeredEntered();
    void TriggeredExited();
    void ChangeCharacter();
    void DontChangeCharacter();

    // The chair's own trigger area reports the player's entry and exit.
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    void SwapWhileBlack();
};
