#pragma once
// The rotating icon strip of one promotion list. When enabled it copies the list's links and
// pictures from its downloader (as far as both lists reach) and, when the downloaded switch
// showCustomNativeAdsFlag is on and the device has a network, shows one game at a time: a game
// with a picture for 4 s, one without is skipped after 0.2 s (at games 4 and 5 the copies are
// refreshed), then round again. A click opens the game's store page only when the link is https
// on a store host; the strip's "more games" button opens the list's larger panel. The larger panel
// (CustomNativeAdvanceAdAutoLoader) builds on this rotation and these copies.
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Reflect.hpp"
#include "engine/ui/Image.hpp"
#include "services/CrossPromotion.hpp"

#include <string>
#include <vector>

class JsonParsing;

class CustomNativeAdAutoLoader : public engine::Component {
    SKY_COMPONENT(CustomNativeAdAutoLoader, engine::Component)
public:
    CustomPrmotionalListNo customPrmotionalListNo = CustomPrmotionalListNo::ListNo1;
    int listNoToGo = 0;
    std::vector<engine::Ref<engine::Image>> GameImageArray;
    engine::Ref<engine::GameObject> IconObject, crossButton, label;
    std::string GenaricURL;
    std::string Game1UrlWithoutInternet, Game2UrlWithoutInternet, Game3UrlWithoutInternet, Game4UrlWithoutInternet,
        Game5UrlWithoutInternet;

    void OnEnable() override;
    void OnDisable() override;
    virtual void showIcons();
    virtual void HideIcons();
    void ChangeGame1() { ChangeGame(1); }
    void ChangeGame2() { ChangeGame(2); }
    void ChangeGame3() { ChangeGame(3); }
    void ChangeGame4() { ChangeGame(4); }
    void ChangeGame5() { ChangeGame(5); }
    void EnableDisableImages(int index);
    void CheckForAllImagesToDownload();
    virtual void RecheckForData();
    void ShowGame();
    void ShowGameWithId(int id);
    // The larger panel of this strip's list (a button of the strip).
    void CustomNativeIconClicked();

protected:
    // listNoToGo from the list number (0 or 1 only).
    void TakeListNumber();
    JsonParsing* Source() const;

private:
    void ChangeGame(int n);
    std::string* Link(int n);
};
