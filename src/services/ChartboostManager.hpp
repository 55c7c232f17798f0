#pragma once
// The single-game promotion panel of one list. At its first frame it downloads the single-game
// document: when "FirstGameBundleID" is another game's, the panel shows the first game's picture
// and opens "Gameurl1"; when it is this game's own, the second game's ("Gameurl2"), so the game
// never promotes itself. The picture is fetched on the first request; the next one shows it.
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/ui/Image.hpp"
#include "services/CrossPromotion.hpp"

#include <string>

class ChartboostManager : public engine::Component {
    SKY_COMPONENT(ChartboostManager, engine::Component)
public:
    CustomPrmotionalListNo customPrmotionalListNo = CustomPrmotionalListNo::ListNo1;
    std::string serverlink;
    std::string ChartboostImageLink;
    std::string ChartboostSecondImageLink;
    engine::Ref<engine::Image> ChartboostImage;
    std::string GameURL;
    engine::Ref<engine::GameObject> ChartboostBg;
    bool isImageDownloaded = false;
    bool firstChartboostImageFlag = true;
    // This game's application id, which it never promotes.
    std::string applicationIdentifier = "com.skyline.openworld";

    void Start() override;
    void showchartBoost();
    void GoToPlayStore();
    void CloseChartBoost();
    // Applies a single-game document (as downloaded).
    void ApplyDocument(const engine::Json& doc);

private:
    bool downloading_ = false;
    void DownloadImage();
};
