/*
 * Makes the UNITSTATE values known to reflection by name and registers the component's field and
 * setter. The names are registered by the constructor of a file-level object, so it happens during
 * static initialisation, without an explicit call.
 */
#include "player/UnitState.hpp"

namespace {
// Holds no data and exists for its constructor. The strings repeat the enumerators' spelling,
// mixed case included. The table is not derived from the enum, so a new state needs its own row
// here to be registered by name.
struct RegisterUnitStateNames {
    RegisterUnitStateNames() {
        engine::RegisterEnum<UNITSTATE>({
            {"IDLE", UNITSTATE::IDLE},
            {"WALK", UNITSTATE::WALK},
            {"RUN", UNITSTATE::RUN},
            {"JUMPING", UNITSTATE::JUMPING},
            {"LAND", UNITSTATE::LAND},
            {"JUMPKICK", UNITSTATE::JUMPKICK},
            {"PUNCH", UNITSTATE::PUNCH},
            {"KICK", UNITSTATE::KICK},
            {"ATTACK", UNITSTATE::ATTACK},
            {"DEFEND", UNITSTATE::DEFEND},
            {"HIT", UNITSTATE::HIT},
            {"DEATH", UNITSTATE::DEATH},
            {"THROW", UNITSTATE::THROW},
            {"PICKUPITEM", UNITSTATE::PICKUPITEM},
            {"KNOCKDOWN", UNITSTATE::KNOCKDOWN},
            {"KNOCKDOWNGROUNDED", UNITSTATE::KNOCKDOWNGROUNDED},
            {"GROUNDPUNCH", UNITSTATE::GROUNDPUNCH},
            {"GROUNDKICK", UNITSTATE::GROUNDKICK},
            {"GROUNDHIT", UNITSTATE::GROUNDHIT},
            {"STANDUP", UNITSTATE::STANDUP},
            {"USEWEAPON", UNITSTATE::USEWEAPON},
            {"Climbing", UNITSTATE::Climbing},
            {"Ragdoll", UNITSTATE::Ragdoll},
            {"DoubleJump", UNITSTATE::DoubleJump},
            {"BumpedIntoCharacter", UNITSTATE::BumpedIntoCharacter},
        });
    }
} registerUnitStateNames;
}  // namespace

SKY_DEFINE_COMPONENT(UnitState) {
    r.Field("currentState", &UnitState::currentState);
    r.Method("SetState", &UnitState::SetState);
}
