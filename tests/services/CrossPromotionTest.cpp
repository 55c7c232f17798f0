// The cross-promotion panels against a list server of the test's own on 127.0.0.1 (cpp-httplib):
// documents and pictures downloaded into bounded arrays, faults that keep the earlier values, the
// store-link allow-list and the opener that gets the link as one argument.
#include "core/CoreTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Links.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Report.hpp"
#include "engine/Web.hpp"
#include "services/ChartboostManager.hpp"
#include "services/CrossPromotion.hpp"
#include "services/CustomCrossPromotionalReferenceContainer.hpp"
#include "services/CustomNativeAdAutoLoader.hpp"
#include "services/CustomNativeAdvanceAdAutoLoader.hpp"
#include "services/JsonParsing.hpp"
#include "services/ShouldGamePlayNativeBeShown.hpp"
#include "services/ShowAdsController.hpp"
#include "services/ShowNativeChartboost.hpp"

#include "ListServer.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using engine::Json;

// Reads bytes unchanged, pictures included. A file that is not there gives an empty string, which
// Opened relies on while the opener has not written yet.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixture with a list server of its own. The server is a member, so it outlives TearDown, and
// downloads still under way there can finish against it.
class CrossPromotionTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        setenv("SKYLINE_REACHABILITY", "lan", 1);
        engine::Report::Clear();
        picture = ReadFile(std::string(SKYLINE_ADSERVICE_CONTENT "/pictures/city-racer.png"));
        // With an empty picture the download tests would fail in confusing places, so it is
        // checked here.
        ASSERT_FALSE(picture.empty());
    }
    void TearDown() override {
        // Lets running downloads and their answers finish before the environment and the objects
        // they use are taken away.
        Settle();
        unsetenv("SKYLINE_REACHABILITY");
        unsetenv("SKYLINE_LINK_OPENER");
        CrossPromotion::SetAddress("");
        CoreTest::TearDown();
    }
    // One answer on the main thread can start the next download, for example a picture chosen from
    // a list that has just arrived. The rounds repeat so that such chains come to an end.
    static void Settle() {
        for (int i = 0; i < 20; ++i) {
            engine::Web::WaitIdle(10);
            engine::MainThreadQueue::Drain();
        }
    }
    // Settles after every single frame, so a few frames are enough for whole downloads. Tests that
    // measure time run the engine's frames directly instead.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Runtime::Get().RunFrames(1);
            Settle();
        }
    }
    engine::Image* NewImage(const std::string& name) {
        return engine::GameObject::Create(name)->AddComponent<engine::Image>();
    }
    // A downloader with `images` image elements.
    JsonParsing* Downloader(size_t images) {
        auto* d = engine::GameObject::Create("Downloader")->AddComponent<JsonParsing>();
        d->ServerUrlForLinks = server.Url("/links.json");
        d->ServerUrlForNameAndDescription = server.Url("/names.json");
        // A link the scene already has: a good list replaces it, and a failed download must leave
        // it alone.
        d->Game1UrlWithoutInternet = "https://play.google.com/preset";
        for (size_t i = 0; i < images; ++i) d->GameImageArray.push_back(NewImage("Image" + std::to_string(i)));
        return d;
    }
    // An opener that writes each link it gets as a line of `opened`.
    void RecordOpenedLinks() {
        opener = dir_ / "opener.sh";
        opened = dir_ / "opened.txt";
        // Appends, so several links collect in one file, one per line. The script has to be made
        // executable before it can serve as the opener.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << opened.string() << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        setenv("SKYLINE_LINK_OPENER", opener.c_str(), 1);
    }
    // The links opened so far, once `count` have arrived (or after 2 s).
    std::string Opened(size_t count) {
        // The opener is a separate process, so its output is polled for. Counting line ends avoids
        // taking a half-written link for a whole one.
        for (int i = 0; i < 200; ++i) {
            const std::string got = ReadFile(opened.string());
            if (static_cast<size_t>(std::count(got.begin(), got.end(), '\n')) >= count) return got;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(opened.string());
    }
    // The larger panel of list 1 with `images` games and `texts` name and description slots, its
    // single-game child, and the container that knows both and the downloader.
    CustomNativeAdvanceAdAutoLoader* Panel(JsonParsing* source, ChartboostManager* single, size_t images, size_t texts) {
        auto* container = engine::GameObject::Create("Container")->AddComponent<CustomCrossPromotionalReferenceContainer>();
        container->jsonParsersArray = {source};
        // Without a single game the array stays empty, which is how a test gets the list panel
        // alone.
        if (single) container->chartboostManagersArray = {single};
        engine::GameObject* holder = engine::GameObject::Create("PromotionPanel");
        // Hidden before the panel is added, so it does not start working until every slot, text
        // and child below is in place.
        holder->SetActive(false);
        auto* panel = holder->AddComponent<CustomNativeAdvanceAdAutoLoader>();
        engine::GameObject* games = engine::GameObject::Create("PromotionGames");
        games->transform()->SetParent(holder->transform());
        games->SetActive(false);
        panel->IconObject = games;
        for (size_t i = 0; i < images; ++i) {
            engine::Image* image = NewImage("PromotionGame" + std::to_string(i));
            image->transform()->SetParent(games->transform());
            // Each game starts hidden, so one that is visible later was shown by the panel.
            image->gameObject()->SetActive(false);
            panel->GameImageArray.push_back(image);
        }
        for (size_t i = 0; i < texts; ++i) {
            panel->GameNamesArray.push_back(engine::GameObject::Create("Name")->AddComponent<engine::Text>());
            panel->GameDescriptionArray.push_back(engine::GameObject::Create("Desc")->AddComponent<engine::Text>());
        }
        engine::GameObject* featured = engine::GameObject::Create("PromotionFeatured");
        featured->transform()->SetParent(holder->transform());
        featured->SetActive(false);
        // This hidden child is what ties the list panel to the single-game panel, which comes up
        // over it.
        featured->AddComponent<ShowNativeChartboost>();
        container->customNativeAdvanceAdAutoLoader = panel;
        return panel;
    }
    // Returns the background through the reference as well, since it is the object whose
    // visibility tells whether the panel is up. It starts hidden.
    ChartboostManager* SingleGame(engine::GameObject*& bg) {
        auto* single = engine::GameObject::Create("Chartboost")->AddComponent<ChartboostManager>();
        single->serverlink = server.Url("/single.json");
        single->ChartboostImageLink = server.Url("/first.png");
        single->ChartboostImage = NewImage("ChartboostImage");
        bg = engine::GameObject::Create("ChartboostBg");
        bg->SetActive(false);
        single->ChartboostBg = bg;
        return single;
    }
    ListServer server;
    std::string picture;
    std::filesystem::path opener, opened;
};

TEST_F(CrossPromotionTest, ListsAndPicturesArriveAndEveryCopyStopsAtTheShorterList) {
    // Gameurl9 has no place to go and must do no harm. The names list leaves out two descriptions,
    // whose places stay empty strings.
    server.Put("/links.json", R"({"Gameurl1": "https://play.google.com/1", "Gameurl2": "https://play.google.com/2",
                                  "Gameurl3": "https://play.google.com/3", "Gameurl4": "https://play.google.com/4", "Gameurl9": "x"})");
    server.Put("/names.json", R"({"GameName1": "Sky Racer", "GameDesc1": "Race the rooftops", "GameName2": "Coins",
                                  "GameDesc2": "Collect", "GameName3": "Three", "GameName4": "Four"})");
    server.Put("/p1.png", picture);
    server.Put("/p2.png", picture);
    server.Put("/p3.png", picture);
    JsonParsing* d = Downloader(2);  // three pictures, two elements
    d->GameImagesURLs = {server.Url("/p1.png"), server.Url("/p2.png"), server.Url("/p3.png")};
    // Two name slots against four names: the copy has to stop at the second, while the
    // descriptions keep all four places.
    d->gameNames.resize(2);  // a scene with fewer name slots
    Frames(3);
    EXPECT_EQ(d->Game1UrlWithoutInternet, "https://play.google.com/1");
    EXPECT_EQ(d->Game4UrlWithoutInternet, "https://play.google.com/4");
    EXPECT_EQ(d->gameNames, (std::vector<std::string>{"Sky Racer", "Coins"}));
    EXPECT_EQ(d->gameDescriptions, (std::vector<std::string>{"Race the rooftops", "Collect", "", ""}));
    EXPECT_TRUE(d->HasPicture(0));
    EXPECT_TRUE(d->HasPicture(1));
    // Three addresses were given for two elements. The surplus one must not leave the counter
    // waiting for a picture that has no place.
    EXPECT_EQ(d->picturesPending, 0);

    // A strip with five elements takes the downloader's two pictures and no more.
    auto* container = engine::GameObject::Create("Container")->AddComponent<CustomCrossPromotionalReferenceContainer>();
    container->jsonParsersArray = {d};
    auto* strip = engine::GameObject::Create("Strip")->AddComponent<CustomNativeAdAutoLoader>();
    for (int i = 0; i < 5; ++i) strip->GameImageArray.push_back(NewImage("StripImage" + std::to_string(i)));
    // The strip finds the downloader through the container and copies pictures and links from it,
    // so the container has to be filled first.
    strip->RecheckForData();
    EXPECT_FALSE(strip->GameImageArray[0]->sprite.empty());
    EXPECT_FALSE(strip->GameImageArray[1]->sprite.empty());
    EXPECT_TRUE(strip->GameImageArray[2]->sprite.empty());
    EXPECT_EQ(strip->Game2UrlWithoutInternet, "https://play.google.com/2");
}

TEST_F(CrossPromotionTest, AFailedDownloadKeepsWhatWasThere) {
    // "refused" changes the address to a port without a server. The two plain ones put a body that
    // is no JSON, or JSON of the wrong shape, and those with an exclamation mark are handed to the
    // list server as they stand.
    for (const char* fault : {"refused", "!500", "garbage", "!cut", "!huge", "not an object"}) {
        SCOPED_TRACE(fault);
        engine::Runtime::Get().Reset();
        const std::string f = fault;
        if (f == "garbage") server.Put("/links.json", "<html>");
        else if (f == "not an object") server.Put("/links.json", "[1, 2]");
        else if (f != "refused") server.Put("/links.json", f);
        JsonParsing* d = Downloader(1);
        if (f == "refused") d->ServerUrlForLinks = "http://127.0.0.1:9/links.json";
        // Nothing is put under this path, so the picture fails in every round along with the list.
        d->GameImagesURLs = {server.Url("/missing.png")};
        Frames(3);
        // Each round has a fresh downloader, so the preset still being there means that this fault
        // did not overwrite it.
        EXPECT_EQ(d->Game1UrlWithoutInternet, "https://play.google.com/preset");
        EXPECT_FALSE(d->HasPicture(0));
    }
}

TEST_F(CrossPromotionTest, OnlyHttpsLinksToAStoreHostAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {{"https://play.google.com/store/apps/details?id=com.other", true},
                 {"HTTPS://Apps.Apple.com/app/id1", true},
                 {"http://play.google.com/store", false},
                 {"https://play.google.com.evil.example/store", false},
                 {"https://evil.example/play.google.com", false},
                 {"https://play.google.com@evil.example/", false},
                 {"javascript:alert(1)", false},
                 {"file:///etc/passwd", false},
                 {"", false}};
    // Scheme and host are compared without regard to case, and the host as a whole: a store name
    // at the front of a longer host, in the path, or before an @ sign, where it is only user
    // information, does not count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(CrossPromotion::IsAllowedStoreLink(c.url), c.allowed);
    }
}

TEST_F(CrossPromotionTest, TheOpenerGetsTheLinkAsOneArgumentAndNoShellSeesIt) {
    const std::filesystem::path out = dir_ / "opened.txt";
    const std::filesystem::path opener = dir_ / "opener.sh";
    // Writes the number of arguments and then the first one, so a link split into pieces would
    // show up as a count other than 1.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " << out.string() << "\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("SKYLINE_LINK_OPENER", opener.c_str(), 1);
    // A shell would end the command at the semicolon, turn ${IFS} into a space, create the file
    // "pwned" and run the part in backticks. Passed as a plain argument, all of it stays text.
    const std::string link = "https://play.google.com/store?id=a;touch${IFS}" + (dir_ / "pwned").string() + "&b=`id`";
    ASSERT_TRUE(CrossPromotion::OpenStoreLink(link));
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The output file exists from the moment the script's redirection opens it, which is before
    // its lines are in it, hence the extra wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(out.string()), "1\n" + link + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
    // Spaces and control characters are not handed on at all.
    EXPECT_FALSE(CrossPromotion::OpenStoreLink("https://play.google.com/a b"));
    EXPECT_FALSE(CrossPromotion::OpenStoreLink("https://play.google.com/a\nb"));
}

TEST_F(CrossPromotionTest, TheSingleGamePanelNeverPromotesThisGameAndShowsOnTheRequestAfterItsPicture) {
    // The first id is this game's own, so the first link is passed over and the second is used.
    // With another id there, the first link would be taken.
    server.Put("/single.json", R"({"FirstGameBundleID": "com.skyline.openworld", "Gameurl1": "https://play.google.com/self",
                                   "Gameurl2": "https://play.google.com/other"})");
    // The first picture is deliberately unusable: a finished download can only have come from the
    // second address.
    server.Put("/first.png", "not a picture");
    server.Put("/second.png", picture);
    auto* panel = engine::GameObject::Create("Chartboost")->AddComponent<ChartboostManager>();
    panel->serverlink = server.Url("/single.json");
    panel->ChartboostImageLink = server.Url("/first.png");
    panel->ChartboostSecondImageLink = server.Url("/second.png");
    panel->ChartboostImage = NewImage("ChartboostImage");
    engine::GameObject* bg = engine::GameObject::Create("ChartboostBg");
    bg->SetActive(false);
    panel->ChartboostBg = bg;
    Frames(3);
    EXPECT_EQ(panel->GameURL, "https://play.google.com/other");
    EXPECT_FALSE(panel->firstChartboostImageFlag);
    EXPECT_TRUE(panel->isImageDownloaded) << "the second game's picture";
    // The panel does not come up when its picture arrives; it takes this request.
    panel->showchartBoost();
    EXPECT_TRUE(bg->activeSelf());
    panel->CloseChartBoost();
    EXPECT_FALSE(bg->activeSelf());
}

TEST_F(CrossPromotionTest, TheStripShowsGamesWithPicturesForFourSecondsAndSkipsTheOthers) {
    auto* ads = engine::GameObject::Create("Ads")->AddComponent<ShowAdsController>();
    ads->showCustomNativeAdsFlag = true;
    JsonParsing* d = Downloader(5);
    // Empty addresses keep the downloader from fetching anything, so the pictures are exactly
    // those set by hand below: games 1, 2 and 4.
    d->ServerUrlForLinks.clear();
    d->ServerUrlForNameAndDescription.clear();
    for (int i : {0, 1, 3}) d->GameImageArray[static_cast<size_t>(i)]->sprite = "picture" + std::to_string(i);
    auto* container = engine::GameObject::Create("Container")->AddComponent<CustomCrossPromotionalReferenceContainer>();
    container->jsonParsersArray = {d};
    engine::GameObject* holder = engine::GameObject::Create("StripHolder");
    // Kept hidden until its five images are in place, since showing it starts the rotation.
    holder->SetActive(false);
    auto* strip = holder->AddComponent<CustomNativeAdAutoLoader>();
    for (int i = 0; i < 5; ++i) {
        engine::Image* image = NewImage("StripImage" + std::to_string(i));
        image->transform()->SetParent(holder->transform());
        strip->GameImageArray.push_back(image);
    }
    holder->SetActive(true);
    engine::Runtime::Get().RunFrames(60 * 13);
    std::vector<std::pair<int, double>> shown;
    const Json report = engine::Report::Build();
    for (const auto& e : report["events"])
        if (e["what"] == "promotion game shown") shown.emplace_back(e["detail"]["game"].get<int>(), e["time"].get<double>());
    ASSERT_GE(shown.size(), 4u);
    const double start = shown[0].second;
    // A game with a picture stays for 4 s, and passing over one without costs 0.2 s. Game 4
    // therefore comes at 4 + 4 + 0.2 = 8.2, and game 1 returns after another 4 s and the skipped
    // game 5, at 12.4.
    const std::pair<int, double> expected[] = {{1, 0}, {2, 4}, {4, 8.2}, {1, 12.4}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].first, expected[i].first);
        // 0.05 s is three frames, enough for rounding to whole frames but less than the 0.2 s of a
        // skipped game.
        EXPECT_NEAR(shown[i].second - start, expected[i].second, 0.05);
    }
    // Ids 0 to 3 only.
    strip->Game1UrlWithoutInternet = "https://play.google.com/1";
    engine::Report::Clear();
    // The strip has five images, but the id counts links from zero, so 4 is already outside and
    // must report nothing.
    strip->ShowGameWithId(4);
    EXPECT_EQ(engine::Report::Build()["events"].size(), 0u);
    // Switched off: the strip stays hidden.
    holder->SetActive(false);
    // Changed while the strip is hidden, so that showing it again is what reads the switch.
    ads->showCustomNativeAdsFlag = false;
    engine::Report::Clear();
    holder->SetActive(true);
    engine::Runtime::Get().RunFrames(60 * 5);
    EXPECT_EQ(engine::Report::Build()["events"].dump().find("promotion game shown"), std::string::npos);
}

TEST_F(CrossPromotionTest, TheLargerPanelShowsTheListAsFarAsBothReachAndOpensOnlyStorePagesOfItsGames) {
    server.Put("/links.json", R"({"Gameurl1": "https://play.google.com/1", "Gameurl2": "https://apps.apple.com/2",
                                  "Gameurl3": "https://evil.example/3"})");
    server.Put("/names.json", R"({"GameName1": "Sky Racer", "GameDesc1": "Race the rooftops", "GameName2": "Coins",
                                  "GameDesc2": "Collect", "GameName3": "Three", "GameDesc3": "Third"})");
    server.Put("/single.json", R"({"FirstGameBundleID": "com.other", "Gameurl1": "https://play.google.com/single"})");
    for (const char* p : {"/p1.png", "/p2.png", "/p3.png", "/first.png"}) server.Put(p, picture);
    JsonParsing* d = Downloader(3);
    // The middle game has no picture on the server, so a gap appears inside the list and not just
    // at its end.
    d->GameImagesURLs = {server.Url("/p1.png"), server.Url("/missing.png"), server.Url("/p3.png")};
    engine::GameObject* bg = nullptr;
    ChartboostManager* single = SingleGame(bg);
    // Four picture slots against the downloader's three; two name slots against its four names.
    CustomNativeAdvanceAdAutoLoader* panel = Panel(d, single, 4, 2);
    Frames(3);
    ASSERT_TRUE(single->isImageDownloaded);
    // Set up before any game is chosen, so that every link opened in this test is recorded.
    RecordOpenedLinks();
    engine::Report::Clear();

    CustomCrossPromotionalReferenceContainer::Instance()->ShowCustomNativePanel(CustomPrmotionalListNo::ListNo1);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(panel->IconObject->activeSelf());
    EXPECT_EQ(panel->GameNamesArray[1]->text, "Coins");
    EXPECT_EQ(panel->GameDescriptionArray[0]->text, "Race the rooftops");
    // The games with pictures show, the one without and the slot past the list stay hidden.
    const bool shown[] = {true, false, true, false};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel->GameImageArray[i]->gameObject()->activeSelf(), shown[i]);
    }
    EXPECT_TRUE(bg->activeSelf()) << "the single-game panel comes up over the list";

    // The id counts from zero, so 1 is the second game. Its link opens although its picture never
    // arrived.
    panel->ShowGameWithId(1);
    panel->ShowGameWithId(2);  // not a store page
    panel->ShowGameWithId(4);  // no such game
    single->GoToPlayStore();
    // Comparing the whole text and not just its end also shows that the two refused choices in
    // between opened nothing.
    EXPECT_EQ(Opened(2), "https://apps.apple.com/2\nhttps://play.google.com/single\n");
    // Going to the store closes the single-game panel, which is what lets the next request be seen
    // bringing it back.
    EXPECT_FALSE(bg->activeSelf());

    // Asked again while the list is up, the single-game panel comes back.
    CustomCrossPromotionalReferenceContainer::Instance()->ShowCustomNativePanel(CustomPrmotionalListNo::ListNo1);
    EXPECT_TRUE(bg->activeSelf());
}

TEST_F(CrossPromotionTest, TheLargerPanelChecksEverySecondUntilTheFirstFourPicturesAreThere) {
    JsonParsing* d = Downloader(4);
    d->ServerUrlForLinks.clear();
    d->ServerUrlForNameAndDescription.clear();
    // Only the first picture is there at the start, so the panel has a reason to keep checking.
    d->GameImageArray[0]->sprite = "picture0";
    CustomNativeAdvanceAdAutoLoader* panel = Panel(d, nullptr, 4, 4);
    panel->gameObject()->SetActive(true);
    // The first check runs as the panel is shown, without waiting for a frame.
    EXPECT_TRUE(panel->GameImageArray[0]->gameObject()->activeSelf());
    EXPECT_FALSE(panel->GameImageArray[3]->gameObject()->activeSelf());
    // The rest arrive late; within a second and a bit the panel has them.
    for (size_t i = 1; i < 4; ++i) d->GameImageArray[i]->sprite = "picture" + std::to_string(i);
    // 70 frames are about 1.17 s, enough for one repeat of the one-second check.
    engine::Runtime::Get().RunFrames(70);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel->GameImageArray[i]->sprite, "picture" + std::to_string(i));
        EXPECT_TRUE(panel->GameImageArray[i]->gameObject()->activeSelf());
    }
    // Disabled, it stops checking and hides its games.
    panel->gameObject()->SetActive(false);
    EXPECT_FALSE(panel->IconObject->activeSelf());
}

TEST_F(CrossPromotionTest, TheInPlayPanelFollowsTheDownloadedSwitchAndItsCloseButton) {
    auto* ads = engine::GameObject::Create("Ads")->AddComponent<ShowAdsController>();
    engine::GameObject* panel = engine::GameObject::Create("PromotionPanel");
    engine::GameObject* screen = engine::GameObject::Create("PauseScreen");
    screen->SetActive(false);
    auto* gate = screen->AddComponent<ShouldGamePlayNativeBeShown>();
    gate->customGamePlayNativePanel = panel;
    // The last false follows a round in which the panel was shown, so it has to be hidden actively
    // and not just left as it was.
    for (bool flag : {false, true, false}) {
        SCOPED_TRACE(flag);
        ads->showCustomNativeAdsFlag = flag;
        screen->SetActive(true);
        EXPECT_EQ(panel->activeSelf(), flag);
        // Hiding the pause screen makes the next round show it anew, and that is when the switch
        // is read.
        screen->SetActive(false);
    }
    ads->showCustomNativeAdsFlag = true;
    screen->SetActive(true);
    // The close button works against a switch that is still on.
    gate->HideIcons();
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(CrossPromotionTest, RelativeAddressesGoToTheNamedListServerAndNowhereWithoutOne) {
    struct Case {
        const char* base;
        const char* url;
        std::string resolved;
    } cases[] = {{"", "list1/links.json", ""},
                 {"http://127.0.0.1:8096/", "list1/links.json", "http://127.0.0.1:8096/list1/links.json"},
                 {"http://127.0.0.1:8096", "/list1/a.png", "http://127.0.0.1:8096/list1/a.png"},
                 {"http://127.0.0.1:8096", "../secret", ""},
                 {"http://127.0.0.1:8096", "https://cdn.example/a.json", "https://cdn.example/a.json"},
                 {"http://127.0.0.1:8096", "", ""}};
    // One slash joins the parts whether the base ends with one or the path begins with one. A path
    // that climbs with ".." and an empty path give nothing, and a full address passes through
    // without the base.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.url);
        CrossPromotion::SetAddress(c.base);
        EXPECT_EQ(CrossPromotion::Resolve(c.url), c.resolved);
    }
    // A downloader with the scene's relative addresses fetches from the list server named.
    server.Put("/list1/links.json", R"({"Gameurl1": "https://play.google.com/relative"})");
    server.Put("/list1/game1.png", picture);
    CrossPromotion::SetAddress(server.address());
    JsonParsing* d = Downloader(1);
    // Replaces the full address Downloader filled in, so this fetch can succeed only by way of the
    // address set above.
    d->ServerUrlForLinks = "list1/links.json";
    d->ServerUrlForNameAndDescription.clear();
    d->GameImagesURLs = {"list1/game1.png"};
    Frames(3);
    EXPECT_EQ(d->Game1UrlWithoutInternet, "https://play.google.com/relative");
    EXPECT_TRUE(d->HasPicture(0));
}

TEST_F(CrossPromotionTest, TheDownloadersOwnRotationShowsGamesOneTwoThreeForFourSecondsEach) {
    JsonParsing* d = Downloader(5);
    d->ServerUrlForLinks.clear();
    d->ServerUrlForNameAndDescription.clear();
    d->Game2UrlWithoutInternet = "https://play.google.com/2";
    engine::GameObject* icon = engine::GameObject::Create("Icon");
    icon->SetActive(false);
    d->IconObject = icon;
    // Lets the downloader start before the report is cleared, so that only the rotation is
    // recorded.
    engine::Runtime::Get().RunFrames(1);
    engine::Report::Clear();
    d->showIcons();  // no pictures at all: the rotation does not wait for them
    EXPECT_TRUE(icon->activeSelf());
    engine::Runtime::Get().RunFrames(60 * 13);
    std::vector<std::pair<int, double>> shown;
    const Json report = engine::Report::Build();
    for (const auto& e : report["events"])
        if (e["what"] == "promotion icon shown") shown.emplace_back(e["detail"]["game"].get<int>(), e["time"].get<double>());
    ASSERT_GE(shown.size(), 4u);
    // Three games of 4 s make a round of 12 s. No time is added for a game without a picture, as
    // this rotation does not skip any.
    const std::pair<int, double> expected[] = {{1, 0}, {2, 4}, {3, 8}, {1, 12}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].first, expected[i].first);
        EXPECT_NEAR(shown[i].second - shown[0].second, expected[i].second, 0.05);
    }
    // Only the game on show is visible; at game 1 its link (the scene's preset) is the one opened.
    EXPECT_TRUE(d->GameImageArray[0]->gameObject()->activeSelf());
    EXPECT_FALSE(d->GameImageArray[1]->gameObject()->activeSelf());
    // After 13 s the second round has begun with game 1, so the current link is that game's preset
    // and not the one given to game 2.
    EXPECT_EQ(d->GenaricURL, "https://play.google.com/preset");
    d->ChangeGame4();
    // Games 4 and 5 lie outside the rotation of three. Four seconds and five frames after the
    // change, the last game reported is 5.
    engine::Runtime::Get().RunFrames(60 * 4 + 5);
    EXPECT_EQ(engine::Report::Build()["events"].back()["detail"]["game"], 5);
    d->HideIcons();
    EXPECT_FALSE(icon->activeSelf());
}

}  // namespace
