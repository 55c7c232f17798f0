/*
 * Writes the name of the player's current unit state into the text on the same object every frame,
 * and offers a reflected method that sends the player back to IDLE. Both use one lookup, which
 * gives null while there is no player, and then nothing happens.
 */
#include "core/flow/debug/TempCurrectStateGetter.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/ui/Text.hpp"
#include "player/UnitState.hpp"

SKY_DEFINE_COMPONENT(TempCurrectStateGetter) {
    r.Method("ResetCurrentState", &TempCurrectStateGetter::ResetCurrentState);
}

namespace {
UnitState* PlayerState() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->unitState.get() : nullptr;
}
}  // namespace

void TempCurrectStateGetter::Update() {
    UnitState* s = PlayerState();
    engine::Text* text = GetComponent<engine::Text>();
    if (s && text) text->text = engine::EnumToString(s->currentState);
}

void TempCurrectStateGetter::ResetCurrentState() {
    if (UnitState* s = PlayerState()) s->SetState(UNITSTATE::IDLE);
}
