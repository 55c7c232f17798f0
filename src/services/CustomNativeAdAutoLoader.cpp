/*
 * Rotates one game at a time through a strip of pictures, using links and pictures copied from the
 * downloader of its list. Enabling picks the list, copies the data and may start the rotation;
 * from there each ChangeGame step schedules the next by name through Invoke, until OnDisable
 * cancels it. GenaricURL follows the game on display, so ShowGame opens the store page of what the
 * player sees. The copying and showing methods are virtual, so CheckForAllImagesToDownload also
 * drives the larger panel's own versions.
 */
#include "services/CustomNativeAdAutoLoader.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Report.hpp"
#include "services/CustomCrossPromotionalReferenceContainer.hpp"
#include "services/JsonParsing.hpp"
#include "services/ShowAdsController.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(CustomNativeAdAutoLoader) {
    using C = CustomNativeAdAutoLoader;
    r.Field("customPrmotionalListNo", &C::customPrmotionalListNo);
    r.Field("listNoToGo", &C::listNoToGo);
    r.Field("GameImageArray", &C::GameImageArray);
    r.Field("IconObject", &C::IconObject);
    r.Field("crossButton", &C::crossButton);
    r.Field("label", &C::label);
    r.Field("Game1UrlWithoutInternet", &C::Game1UrlWithoutInternet);
    r.Field("Game2UrlWithoutInternet", &C::Game2UrlWithoutInternet);
    r.Field("Game3UrlWithoutInternet", &C::Game3UrlWithoutInternet);
    r.Field("Game4UrlWithoutInternet", &C::Game4UrlWithoutInternet);
    r.Field("Game5UrlWithoutInternet", &C::Game5UrlWithoutInternet);
    r.Method("showIcons", &C::showIcons);
    r.Method("HideIcons", &C::HideIcons);
    r.Method("ChangeGame1", &C::ChangeGame1);
    r.Method("ChangeGame2", &C::ChangeGame2);
    r.Method("ChangeGame3", &C::ChangeGame3);
    r.Method("ChangeGame4", &C::ChangeGame4);
    r.Method("ChangeGame5", &C::ChangeGame5);
    r.Method("CheckForAllImagesToDownload", &C::CheckForAllImagesToDownload);
    r.Method("ShowGame", &C::ShowGame);
    r.Method("ShowGameWithId", &C::ShowGameWithId);
    r.Method("CustomNativeIconClicked", &C::CustomNativeIconClicked);
}

// Looked up again on each call, so a changed listNoToGo takes effect at once; null when there is
// no container or no downloader for the list.
JsonParsing* CustomNativeAdAutoLoader::Source() const {
    CustomCrossPromotionalReferenceContainer* c = CustomCrossPromotionalReferenceContainer::Instance();
    return c ? c->Parser(listNoToGo) : nullptr;
}

// Games count from 1 here: 2 gives Game2UrlWithoutInternet, while 0 or 6 gives null. Callers
// dereference the result, so they must stay within 1 to 5.
std::string* CustomNativeAdAutoLoader::Link(int n) {
    std::string* links[] = {&Game1UrlWithoutInternet, &Game2UrlWithoutInternet, &Game3UrlWithoutInternet,
                            &Game4UrlWithoutInternet, &Game5UrlWithoutInternet};
    return n >= 1 && n <= 5 ? links[n - 1] : nullptr;
}

void CustomNativeAdAutoLoader::TakeListNumber() {
    const int listNo = static_cast<int>(customPrmotionalListNo);
    // Another number leaves the previous listNoToGo in place.
    if (listNo == 0 || listNo == 1) listNoToGo = listNo;
}

void CustomNativeAdAutoLoader::OnEnable() {
    // Comes before the copy, because Source picks the downloader by listNoToGo.
    TakeListNumber();
    RecheckForData();
    ShowAdsController* ads = ShowAdsController::HasInstance() ? ShowAdsController::Instance() : nullptr;
    if (ads && ads->showCustomNativeAdsFlag) showIcons();
}

void CustomNativeAdAutoLoader::OnDisable() {
    // Drops the pending rotation step or picture check, which would otherwise run on the disabled
    // strip.
    CancelInvoke();
    HideIcons();
}

void CustomNativeAdAutoLoader::RecheckForData() {
    JsonParsing* source = Source();
    // Without a downloader the links and pictures already held stay as they are.
    if (!source) return;
    const std::vector<std::string> links = source->Links();
    for (int n = 1; n <= 5; ++n) *Link(n) = links[static_cast<size_t>(n - 1)];
    // Downloaded lists may be longer or shorter than the strip: the copy stops at the shorter.
    const size_t count = std::min(GameImageArray.size(), source->GameImageArray.size());
    for (size_t i = 0; i < count; ++i)
        if (GameImageArray[i] && source->GameImageArray[i]) GameImageArray[i]->sprite = source->GameImageArray[i]->sprite;
}

void CustomNativeAdAutoLoader::showIcons() {
    if (!CrossPromotion::Reachable()) return;
    for (auto* o : {IconObject.get(), crossButton.get(), label.get()})
        if (o) o->SetActive(true);
    // Each showing starts again at game 1.
    ChangeGame(1);
}

void CustomNativeAdAutoLoader::HideIcons() {
    for (auto* o : {IconObject.get(), crossButton.get(), label.get()})
        if (o) o->SetActive(false);
}

void CustomNativeAdAutoLoader::EnableDisableImages(int index) { CrossPromotion::ShowOnly(GameImageArray, index); }

void CustomNativeAdAutoLoader::ChangeGame(int n) {
    static const char* steps[] = {"ChangeGame1", "ChangeGame2", "ChangeGame3", "ChangeGame4", "ChangeGame5"};
    // The array counts from 0 and games from 1, so steps[n % 5] is already the following game: 1
    // gives steps[1], "ChangeGame2", and 5 gives steps[0], back to "ChangeGame1".
    const char* next = steps[n % 5];
    const size_t i = static_cast<size_t>(n - 1);
    // A game past the end of the array, with an unset element or with an empty sprite name counts
    // as having no picture.
    const bool picture = i < GameImageArray.size() && GameImageArray[i] && !GameImageArray[i]->sprite.empty();
    if (picture) {
        GenaricURL = *Link(n);
        EnableDisableImages(n - 1);
        engine::Report::Note("promotion game shown", {{"game", n}, {"url", GenaricURL}});
        Invoke(next, 4.f);
        return;
    }
    // Refreshing near the end of the round lets pictures that arrived meanwhile show in the next
    // one.
    if (n >= 4) RecheckForData();
    Invoke(next, 0.2f);
}

void CustomNativeAdAutoLoader::CheckForAllImagesToDownload() {
    JsonParsing* source = Source();
    bool all = source != nullptr;
    // Only the first four pictures are waited for; a fifth does not hold up the check. With no
    // downloader the loop is skipped and the check repeats.
    for (size_t i = 0; i < 4 && all; ++i) all = source->HasPicture(i);
    RecheckForData();
    showIcons();
    if (!all) Invoke("CheckForAllImagesToDownload", 1.f);
}

void CustomNativeAdAutoLoader::ShowGame() {
    AmbrelDebugExtensions::Log("GenaricURL" + GenaricURL);
    CrossPromotion::OpenStoreLink(GenaricURL);
}

void CustomNativeAdAutoLoader::ShowGameWithId(int id) {
    // Ids count from 0 and links from 1: id 0 opens game 1 and id 3 opens game 4. Game 5 cannot be
    // reached by id.
    if (id < 0 || id > 3) return;
    CrossPromotion::OpenStoreLink(*Link(id + 1));
}

void CustomNativeAdAutoLoader::CustomNativeIconClicked() {
    if (CustomCrossPromotionalReferenceContainer* c = CustomCrossPromotionalReferenceContainer::Instance())
        c->ShowCustomNativePanel(static_cast<CustomPrmotionalListNo>(listNoToGo));
}
