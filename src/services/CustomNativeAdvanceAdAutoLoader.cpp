/*
 * Shows all games of a list together, by replacing the strip's showing and hiding and extending
 * its copying with names and descriptions. Enabling fills the panel at once, then the inherited
 * CheckForAllImagesToDownload copies and shows again each second until the first four pictures
 * exist. The inherited OnDisable stops that check and calls the HideIcons below.
 */
#include "services/CustomNativeAdvanceAdAutoLoader.hpp"

#include "engine/Report.hpp"
#include "services/JsonParsing.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(CustomNativeAdvanceAdAutoLoader) {
    using C = CustomNativeAdvanceAdAutoLoader;
    r.Field("GameNamesArray", &C::GameNamesArray);
    r.Field("GameDescriptionArray", &C::GameDescriptionArray);
}

void CustomNativeAdvanceAdAutoLoader::OnEnable() {
    // No count equals -1, so the first showing after each enable is reported, even with zero
    // games.
    lastShown_ = -1;
    TakeListNumber();
    RecheckForData();
    showIcons();
    Invoke("CheckForAllImagesToDownload", 1.f);
}

void CustomNativeAdvanceAdAutoLoader::RecheckForData() {
    CustomNativeAdAutoLoader::RecheckForData();
    JsonParsing* source = Source();
    if (!source) return;
    auto copy = [](const std::vector<std::string>& from, std::vector<engine::Ref<engine::Text>>& to) {
        // With four names and three text elements, three are written and the fourth is left out.
        const size_t count = std::min(from.size(), to.size());
        for (size_t i = 0; i < count; ++i)
            if (engine::Text* t = to[i].get()) t->text = from[i];
    };
    copy(source->gameNames, GameNamesArray);
    copy(source->gameDescriptions, GameDescriptionArray);
}

void CustomNativeAdvanceAdAutoLoader::showIcons() {
    if (!CrossPromotion::Reachable()) return;
    if (engine::GameObject* icon = IconObject.get()) icon->SetActive(true);
    int shown = 0;
    for (const auto& image : GameImageArray) {
        // Skipped games keep their current active state; they are not switched off here.
        if (!image || image->sprite.empty()) continue;
        image->gameObject()->SetActive(true);
        ++shown;
    }
    // The check each second says so only when more games came.
    if (shown != lastShown_) engine::Report::Note("promotion list shown", {{"list", listNoToGo}, {"games", shown}});
    lastShown_ = shown;
}

void CustomNativeAdvanceAdAutoLoader::HideIcons() {
    if (engine::GameObject* icon = IconObject.get()) icon->SetActive(false);
}
