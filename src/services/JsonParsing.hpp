#pragma once
// The downloader of one promotion list: at its first frame, when the device has a network, the
// links document ("Gameurl1".."Gameurl4"), the names document ("GameName1"/"GameDesc1".."4") and
// the pictures of `GameImagesURLs`, one at a time, into `GameImageArray` by index (as far as both
// lists reach). A failed download is logged and leaves the earlier values. It has an icon rotation
// of its own for scene bindings (nothing starts it): games 1, 2, 3 for 4 s each, whatever the pictures.
#include "engine/Component.hpp"
#include "engine/Reflect.hpp"
#include "engine/ui/Image.hpp"
#include "services/CrossPromotion.hpp"

#include <string>
#include <vector>

class JsonParsing : public engine::Component {
    SKY_COMPONENT(JsonParsing, engine::Component)
public:
    CustomPrmotionalListNo customPrmotionalListNo = CustomPrmotionalListNo::ListNo1;
    std::string ServerUrlForLinks;
    std::string ServerUrlForNameAndDescription;
    std::string Game1UrlWithoutInternet, Game2UrlWithoutInternet, Game3UrlWithoutInternet, Game4UrlWithoutInternet,
        Game5UrlWithoutInternet;
    std::vector<std::string> GameImagesURLs;
    std::vector<engine::Ref<engine::Image>> GameImageArray;
    engine::Ref<engine::GameObject> IconObject;
    std::string GenaricURL;
    std::vector<std::string> gameNames = std::vector<std::string>(4);
    std::vector<std::string> gameDescriptions = std::vector<std::string>(4);

    void Start() override;
    void OnDisable() override;
    void DownloadImagesHandler();
    // The rotation: showIcons shows IconObject and starts at game 1; each step shows only its
    // image, takes its link as GenaricURL and goes on 4 s later (3 -> 1, 4 -> 5 -> 1).
    void showIcons();
    void HideIcons();
    void ShowGame();
    void EnableDisableImages(int index);
    void ChangeGame1() { ChangeGame(1); }
    void ChangeGame2() { ChangeGame(2); }
    void ChangeGame3() { ChangeGame(3); }
    void ChangeGame4() { ChangeGame(4); }
    void ChangeGame5() { ChangeGame(5); }
    // The five store links in game order.
    std::vector<std::string> Links() const;
    // Whether image element i holds a downloaded picture.
    bool HasPicture(size_t i) const;
    // Pictures still being fetched.
    int picturesPending = 0;

private:
    void ChangeGame(int n);
    void DownloadImages();
    void NextPicture(size_t index);
};
