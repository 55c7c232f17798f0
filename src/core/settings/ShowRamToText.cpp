/*
 * Rewrites a text component every frame from the saved memory size, looking the component up on
 * its own object when none is assigned.
 */
#include "core/settings/ShowRamToText.hpp"

#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/ui/Text.hpp"

#include <cstdio>
#include <string>

SKY_DEFINE_COMPONENT(ShowRamToText) { r.Field("mP_Text", &ShowRamToText::mP_Text); }

void ShowRamToText::Update() {
    if (!mP_Text) mP_Text = GetComponent<engine::Text>();
    if (!mP_Text) return;
    const int megabytes = PlayerPrefsHandler::MobileRam();
    char gb[32];
    // %g drops trailing zeros: 6144 reads 6 and 1536 reads 1.5.
    std::snprintf(gb, sizeof gb, "%g", static_cast<double>(megabytes) / 1024.0);
    mP_Text->text = std::to_string(megabytes) + " and In GBs It's " + gb + " GB";
}
