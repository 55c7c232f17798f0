/*
 * Runs a promotion panel for one other game. Start fetches the document, ApplyDocument picks the
 * game and its store link, and DownloadImage fetches the matching picture. showchartBoost opens
 * the panel only once that picture is in place; GoToPlayStore and CloseChartBoost both hide it.
 * Downloads finish later, so their callbacks reach the panel through a Ref.
 */
#include "services/ChartboostManager.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Report.hpp"

SKY_DEFINE_COMPONENT(ChartboostManager) {
    using C = ChartboostManager;
    r.Field("customPrmotionalListNo", &C::customPrmotionalListNo);
    r.Field("serverlink", &C::serverlink);
    r.Field("ChartboostImageLink", &C::ChartboostImageLink);
    r.Field("ChartboostSecondImageLink", &C::ChartboostSecondImageLink);
    r.Field("ChartboostImage", &C::ChartboostImage);
    r.Field("GameURL", &C::GameURL);
    r.Field("ChartboostBg", &C::ChartboostBg);
    r.Field("firstChartboostImageFlag", &C::firstChartboostImageFlag);
    r.Field("applicationIdentifier", &C::applicationIdentifier);
    r.Method("showchartBoost", &C::showchartBoost);
    r.Method("GoToPlayStore", &C::GoToPlayStore);
    r.Method("CloseChartBoost", &C::CloseChartBoost);
}

void ChartboostManager::Start() {
    if (!CrossPromotion::Reachable() || serverlink.empty()) return;
    engine::Ref<ChartboostManager> self = this;
    CrossPromotion::FetchDocument(serverlink, [self](const engine::Json* doc) {
        // `doc` is null when the download or the parsing failed; the fields then keep the values
        // from the scene.
        if (ChartboostManager* me = self.get(); me && doc) me->ApplyDocument(*doc);
    });
}

void ChartboostManager::ApplyDocument(const engine::Json& doc) {
    // A document without "FirstGameBundleID" reads as empty text, which differs from the default
    // id, so the first game is chosen. With "com.skyline.openworld" in it, `own` is true and the
    // second game is.
    const bool own = CrossPromotion::Text(doc, "FirstGameBundleID") == applicationIdentifier;
    GameURL = CrossPromotion::Text(doc, own ? "Gameurl2" : "Gameurl1");
    // Must be set before DownloadImage, which picks the picture's address by this flag.
    firstChartboostImageFlag = !own;
    engine::Report::Note("promotion game chosen", {{"url", GameURL}, {"first", firstChartboostImageFlag}});
    DownloadImage();
}

void ChartboostManager::DownloadImage() {
    if (!CrossPromotion::Reachable()) {
        AmbrelDebugExtensions::Log("internet is not available for images downloading");
        return;
    }
    // One download at a time, and none after a success: Start's document and a panel request can
    // both lead here.
    if (downloading_ || isImageDownloaded) return;
    downloading_ = true;
    engine::Ref<ChartboostManager> self = this;
    CrossPromotion::FetchPicture(firstChartboostImageFlag ? ChartboostImageLink : ChartboostSecondImageLink,
                                 [self](const std::string& name) {
                                     ChartboostManager* me = self.get();
                                     if (!me) return;
                                     // Cleared before the name is tested, so that a failed
                                     // download can be tried again by the next request.
                                     me->downloading_ = false;
                                     if (name.empty()) return;
                                     // The sprite is set by the name under which FetchPicture
                                     // registered the texture.
                                     if (engine::Image* image = me->ChartboostImage.get()) image->sprite = name;
                                     me->isImageDownloaded = true;
                                 });
}

void ChartboostManager::showchartBoost() {
    if (!CrossPromotion::Reachable()) {
        AmbrelDebugExtensions::Log("internet is not available");
        return;
    }
    if (isImageDownloaded) {
        if (engine::GameObject* bg = ChartboostBg.get()) bg->SetActive(true);
        engine::Report::Note("promotion panel shown", {{"url", GameURL}});
        return;
    }
    // This request only starts the download and shows nothing; a later one opens the panel once
    // the picture has arrived.
    DownloadImage();
}

void ChartboostManager::GoToPlayStore() {
    // The panel closes even when OpenStoreLink then refuses the address.
    if (engine::GameObject* bg = ChartboostBg.get()) bg->SetActive(false);
    CrossPromotion::OpenStoreLink(GameURL);
}

void ChartboostManager::CloseChartBoost() {
    if (engine::GameObject* bg = ChartboostBg.get()) bg->SetActive(false);
}
