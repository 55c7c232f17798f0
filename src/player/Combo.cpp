/*
 * Registers the combo's fields by name and holds no logic.
 */
#include "player/Combo.hpp"

SKY_DEFINE_RECORD(Combo) {
    r.Field("comboName", &Combo::comboName);
    r.Field("currentHitIndex", &Combo::currentHitIndex);
    r.Field("hitsList", &Combo::hitsList);
}
