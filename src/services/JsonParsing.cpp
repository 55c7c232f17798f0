/*
 * Downloads the links, names, descriptions and pictures of one promotion list and holds them for
 * the panels to copy. Start requests the two documents and begins the picture chain, in which each
 * answer asks for the next picture. Values set in the scene stand until a download replaces them,
 * so the panels have something to read before then or without a network. It can also rotate its
 * own icon, with ChangeGame rescheduling itself through Invoke.
 */
#include "services/JsonParsing.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Report.hpp"

SKY_DEFINE_COMPONENT(JsonParsing) {
    using J = JsonParsing;
    engine::RegisterEnum<CustomPrmotionalListNo>(
        {{"ListNo1", CustomPrmotionalListNo::ListNo1}, {"ListNo2", CustomPrmotionalListNo::ListNo2}});
    r.Field("customPrmotionalListNo", &J::customPrmotionalListNo);
    r.Field("ServerUrlForLinks", &J::ServerUrlForLinks);
    r.Field("ServerUrlForNameAndDescription", &J::ServerUrlForNameAndDescription);
    r.Field("Game1UrlWithoutInternet", &J::Game1UrlWithoutInternet);
    r.Field("Game2UrlWithoutInternet", &J::Game2UrlWithoutInternet);
    r.Field("Game3UrlWithoutInternet", &J::Game3UrlWithoutInternet);
    r.Field("Game4UrlWithoutInternet", &J::Game4UrlWithoutInternet);
    r.Field("Game5UrlWithoutInternet", &J::Game5UrlWithoutInternet);
    r.Field("GameImagesURLs", &J::GameImagesURLs);
    r.Field("GameImageArray", &J::GameImageArray);
    r.Field("IconObject", &J::IconObject);
    r.Field("gameNames", &J::gameNames);
    r.Field("gameDescriptions", &J::gameDescriptions);
    r.Method("DownloadImagesHandler", &J::DownloadImagesHandler);
    r.Method("showIcons", &J::showIcons);
    r.Method("HideIcons", &J::HideIcons);
    r.Method("ShowGame", &J::ShowGame);
    r.Method("EnableDisableImages", &J::EnableDisableImages);
    r.Method("ChangeGame1", &J::ChangeGame1);
    r.Method("ChangeGame2", &J::ChangeGame2);
    r.Method("ChangeGame3", &J::ChangeGame3);
    r.Method("ChangeGame4", &J::ChangeGame4);
    r.Method("ChangeGame5", &J::ChangeGame5);
}

// Always five entries in game order, empty links included; callers index them by game number minus
// one without checking the size.
std::vector<std::string> JsonParsing::Links() const {
    return {Game1UrlWithoutInternet, Game2UrlWithoutInternet, Game3UrlWithoutInternet, Game4UrlWithoutInternet,
            Game5UrlWithoutInternet};
}

// False for an index past the end, an unset element or an empty sprite name, so callers may ask
// about games the list lacks.
bool JsonParsing::HasPicture(size_t i) const {
    return i < GameImageArray.size() && GameImageArray[i] && !GameImageArray[i]->sprite.empty();
}

void JsonParsing::Start() {
    AmbrelDebugExtensions::Log("start from json parsing");
    // The callbacks hold this reference instead of a bare pointer, because the component may be
    // gone when a download answers.
    engine::Ref<JsonParsing> self = this;
    if (CrossPromotion::Reachable() && !ServerUrlForLinks.empty())
        CrossPromotion::FetchDocument(ServerUrlForLinks, [self](const engine::Json* doc) {
            JsonParsing* me = self.get();
            // A failed download arrives as null and leaves the scene's links in place.
            if (!me || !doc) return;
            // Four links are replaced; game 5 keeps the link it had.
            me->Game1UrlWithoutInternet = CrossPromotion::Text(*doc, "Gameurl1");
            me->Game2UrlWithoutInternet = CrossPromotion::Text(*doc, "Gameurl2");
            me->Game3UrlWithoutInternet = CrossPromotion::Text(*doc, "Gameurl3");
            me->Game4UrlWithoutInternet = CrossPromotion::Text(*doc, "Gameurl4");
            engine::Report::Note("promotion links downloaded", {{"list", static_cast<int>(me->customPrmotionalListNo)}});
        });
    if (CrossPromotion::Reachable() && !ServerUrlForNameAndDescription.empty())
        CrossPromotion::FetchDocument(ServerUrlForNameAndDescription, [self](const engine::Json* doc) {
            JsonParsing* me = self.get();
            if (!me || !doc) return;
            // Four games; fewer entries in the scene take only what fits.
            for (size_t i = 0; i < 4; ++i) {
                const std::string n = std::to_string(i + 1);
                if (i < me->gameNames.size()) me->gameNames[i] = CrossPromotion::Text(*doc, ("GameName" + n).c_str());
                if (i < me->gameDescriptions.size())
                    me->gameDescriptions[i] = CrossPromotion::Text(*doc, ("GameDesc" + n).c_str());
            }
            engine::Report::Note("promotion names downloaded", {{"list", static_cast<int>(me->customPrmotionalListNo)}});
        });
    // Called outside both callbacks, so pictures do not depend on the links or names arriving.
    DownloadImages();
}

void JsonParsing::DownloadImagesHandler() { DownloadImages(); }

void JsonParsing::DownloadImages() {
    if (!CrossPromotion::Reachable()) {
        AmbrelDebugExtensions::Log("internet is not available for images downloading");
        return;
    }
    // A request during a running pass is ignored, since a second chain would fetch the same
    // pictures again.
    if (picturesPending > 0) return;  // one pass at a time
    NextPicture(0);
}

// Fetches one picture at a time. With three addresses it runs for 0, 1 and 2, and the call with 3
// ends the pass, leaving picturesPending at 0 so that a new pass can start.
void JsonParsing::NextPicture(size_t index) {
    if (index >= GameImagesURLs.size()) return;
    ++picturesPending;
    engine::Ref<JsonParsing> self = this;
    CrossPromotion::FetchPicture(GameImagesURLs[index], [self, index](const std::string& name) {
        JsonParsing* me = self.get();
        if (!me) return;
        // Lowered before the next step raises it again, so the count does not grow along the
        // chain.
        --me->picturesPending;
        // A picture without an element of its own goes nowhere.
        if (!name.empty() && index < me->GameImageArray.size() && me->GameImageArray[index])
            me->GameImageArray[index]->sprite = name;
        // Reached after a failed picture too (an empty name), so one failure does not stop the
        // rest.
        me->NextPicture(index + 1);
    });
}

// Stops the rotation only; a picture chain under way goes on.
void JsonParsing::OnDisable() { CancelInvoke(); }

void JsonParsing::showIcons() {
    if (engine::GameObject* icon = IconObject.get()) icon->SetActive(true);
    ChangeGame(1);
}

void JsonParsing::HideIcons() {
    if (engine::GameObject* icon = IconObject.get()) icon->SetActive(false);
}

void JsonParsing::ShowGame() {
    AmbrelDebugExtensions::Log("GenaricURL" + GenaricURL);
    CrossPromotion::OpenStoreLink(GenaricURL);
}

void JsonParsing::EnableDisableImages(int index) { CrossPromotion::ShowOnly(GameImageArray, index); }

// Shows game n, which must be 1 to 5, for 4 s whether or not it has a picture, then schedules its
// successor.
void JsonParsing::ChangeGame(int n) {
    static const char* steps[] = {"ChangeGame1", "ChangeGame2", "ChangeGame3", "ChangeGame4", "ChangeGame5"};
    // Game 3 goes back to 1; 4 goes on to 5, which goes back to 1.
    static const int next[] = {2, 3, 1, 5, 1};
    AmbrelDebugExtensions::Log(steps[n - 1]);
    // Set along with the picture, so a click on ShowGame opens the game on display.
    GenaricURL = Links()[static_cast<size_t>(n - 1)];
    EnableDisableImages(n - 1);
    engine::Report::Note("promotion icon shown", {{"game", n}, {"url", GenaricURL}});
    // The next table holds game numbers, so 1 is taken off to index steps: for game 3, next[2] is
    // 1 and steps[0] is "ChangeGame1"; for game 4, next[3] is 5 and steps[4] is "ChangeGame5".
    Invoke(steps[next[n - 1] - 1], 4.f);
}
