#pragma once
// The downloader of one promotion list: at its first frame, when the device has a network, the
// links document ("Gameurl1".."Gameurl4"), the names document ("GameName1"/"GameDesc1".."4") and
// the pictures of `GameImagesURLs`, one at a time, into `GameImageArray` by index (as far as both
// lists reach). A failed download is logged and leaves the earlier values.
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
    void DownloadImagesHandler();
    // The five store links in game order.
    std::vector<std::string> Links() const;
    // Whether image element i holds a downloaded picture.
    bool HasPicture(size_t i) const;
    // Pictures still being fetched.
    int picturesPending = 0;

private:
    void DownloadImages();
    void NextPicture(size_t index);
};
