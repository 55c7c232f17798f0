#pragma once
// The larger promotion panel of one list: every game of the list at once, with its picture, name
// and description, copied from the list's downloader when the panel is enabled (each copy stops at
// the shorter of the two arrays) and checked again every second until the list's first four
// pictures are there. A game's button opens its store page through the strip's allow-listed
// opener; the rotation and the copies of links and pictures are the strip's.
#include "engine/ui/Text.hpp"
#include "services/CustomNativeAdAutoLoader.hpp"

#include <vector>

class CustomNativeAdvanceAdAutoLoader : public CustomNativeAdAutoLoader {
    SKY_COMPONENT(CustomNativeAdvanceAdAutoLoader, CustomNativeAdAutoLoader)
public:
    std::vector<engine::Ref<engine::Text>> GameNamesArray;
    std::vector<engine::Ref<engine::Text>> GameDescriptionArray;

    void OnEnable() override;
    // While the device has a network: the panel and every game that has a picture.
    void showIcons() override;
    void HideIcons() override;
    // The strip's copies, and the names and descriptions.
    void RecheckForData() override;

private:
    int lastShown_ = -1;
};
