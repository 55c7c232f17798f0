// The real executable with the promotion lists on the tests' list server and the downloaded switch
// on (tools/scripts/promotions.json): the pause menu's "More games" panel shows the list, its second
// game's store page is opened, the third's link (not a store page) is not, and the featured game's
// panel opens its own store page. What the opener got is what the test's opener script wrote.
#include "SkylineRun.hpp"

#include "AdServer.hpp"
#include "ListServer.hpp"

#include <cstdlib>

namespace {

using PromotionRunTest = SkylineRunTest;

TEST_F(PromotionRunTest, ThePauseMenuShowsTheListAndItsGamesOpenTheirStorePages) {
    // The ad service's content with the promotions switched on, and no ads to get in the way.
    const std::filesystem::path content = dir / "adservice";
    std::filesystem::copy(SKYLINE_ADSERVICE_CONTENT, content, std::filesystem::copy_options::recursive);
    engine::Json switches = engine::Json::parse(ReadText(content / "adswitches.json"));
    switches["AdIds"][0]["ShowCustomNativeAdsFlag"] = true;
    std::ofstream(content / "adswitches.json") << switches.dump(1);
    adservice::AdServer ads(content.string());
    ASSERT_TRUE(ads.Start("127.0.0.1", 0));
    ads.fill = false;

    ListServer lists;
    const std::string picture = ReadText(content / "pictures" / "city-racer.png");
    lists.Put("/list1/links.json", R"({"Gameurl1": "https://play.google.com/store/apps/details?id=com.skyline.cityracer",
                                       "Gameurl2": "https://play.google.com/store/apps/details?id=com.skyline.skycoins",
                                       "Gameurl3": "https://promo.example/skyline", "Gameurl4": "https://apps.apple.com/app/id4"})");
    lists.Put("/list1/names.json", R"({"GameName1": "City Racer", "GameDesc1": "Race the night streets",
                                       "GameName2": "Sky Coins", "GameDesc2": "Collect them all",
                                       "GameName3": "Arcade Nights", "GameDesc3": "Old games, new lights",
                                       "GameName4": "Harbour Run", "GameDesc4": "Jet skis at dawn"})");
    lists.Put("/list1/single.json", R"({"FirstGameBundleID": "com.skyline.cityracer",
                                        "Gameurl1": "https://play.google.com/store/apps/details?id=com.skyline.cityracer"})");
    for (const char* p : {"/list1/game1.png", "/list1/game2.png", "/list1/game3.png", "/list1/single1.png"})
        lists.Put(p, picture);  // no picture for game 4

    const std::string opened = (dir / "opened.txt").string();
    const std::string opener = WriteFile("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("SKYLINE_LINK_OPENER", opener.c_str(), 1);
    setenv("SKYLINE_REACHABILITY", "lan", 1);
    const std::string script = std::string(SKYLINE_ADSERVICE_CONTENT "/../../scripts/promotions.json");
    const int status = Run("--scene GamePlay --ad-service " + ads.address() + " --promotions " + lists.address() +
                           " --script " + script + " --seconds 30 --report " + (dir / "r.json").string());
    unsetenv("SKYLINE_LINK_OPENER");
    unsetenv("SKYLINE_REACHABILITY");
    const engine::Json r = ReadJson("r.json");
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << Output() << r["events"].dump(1);
    EXPECT_EQ(r["errors"], 0) << Output();
    EXPECT_EQ(r["scriptFailedSteps"], 0) << Output();
    const engine::Json& events = r["events"];
    EXPECT_GE(FindEvent(events, 0, "promotion names downloaded"), 0) << events.dump(1);
    const char* order[][2] = {{"ad switches applied", ""},
                              {"promotion list shown", "\"games\":3"},
                              {"store link opened", "com.skyline.skycoins"},
                              {"store link not opened", "promo.example"},
                              {"promotion panel asked", "\"list\":0"},
                              {"promotion panel shown", "com.skyline.cityracer"},
                              {"store link opened", "com.skyline.cityracer"},
                              {"promotion panel hidden", ""}};
    ASSERT_GE(ExpectEventsInOrder(events, order), 0);
    EXPECT_EQ(ReadText(opened),
              "https://play.google.com/store/apps/details?id=com.skyline.skycoins\n"
              "https://play.google.com/store/apps/details?id=com.skyline.cityracer\n");
}

}  // namespace
