/*
 * Gives each ENEMYTACTIC and RANGE value a text name in the engine's enum registry.
 */
#include "player/EnemyTactic.hpp"

#include "engine/Reflect.hpp"

namespace {
// The constructor of the one static object below does the registering during static
// initialisation, so nobody has to call it. The tables are written by hand: a new enum value needs
// its own entry.
struct RegisterEnemyTacticNames {
    RegisterEnemyTacticNames() {
        engine::RegisterEnum<ENEMYTACTIC>({{"ENGAGE", ENEMYTACTIC::ENGAGE},
                                           {"KEEPCLOSEDISTANCE", ENEMYTACTIC::KEEPCLOSEDISTANCE},
                                           {"KEEPMEDIUMDISTANCE", ENEMYTACTIC::KEEPMEDIUMDISTANCE},
                                           {"KEEPFARDISTANCE", ENEMYTACTIC::KEEPFARDISTANCE},
                                           {"STANDSTILL", ENEMYTACTIC::STANDSTILL}});
        engine::RegisterEnum<RANGE>({{"ATTACKRANGE", RANGE::ATTACKRANGE},
                                     {"CLOSERANGE", RANGE::CLOSERANGE},
                                     {"MIDRANGE", RANGE::MIDRANGE},
                                     {"FARRANGE", RANGE::FARRANGE}});
    }
} registerEnemyTacticNames;
}  // namespace
