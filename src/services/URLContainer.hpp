#pragma once
// Where the promotion documents and pictures of each list lie, kept with the scene for the team
// that publishes them. The running game reads its addresses from the downloaders and the
// single-game panels, not from here.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

struct DataContainingLinks {
    SKY_RECORD(DataContainingLinks)
public:
    std::vector<std::string> iconsUrls;
    std::vector<std::string> screenshotsUrls;
    std::string promotionalUrl;
    std::string descriptionalUrl;
    std::string chartboostLinkFileUrl;
};

struct URLContainer {
    SKY_RECORD(URLContainer)
public:
    std::vector<DataContainingLinks> dataContainingLinks;
    std::string accountName;  // the publishing account, a label
    std::string showAdsFlagLinkFileUrl;
};
