/*
 * Fits black bars behind the direct network's banners and measures how much of the top of the
 * screen banners and bars cover. The layout runs once at Start and again whenever
 * SetImageSizesAndPosition is called; nothing here watches the banners for changes. BannersTopBand
 * changes nothing: it reads the rectangles the last layout left.
 */
#include "services/BannerBlackBarCanvasController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Screen.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "services/AdServiceKit.hpp"
#include "services/AdmobAdsController.hpp"
#include "services/ShowAdsController.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(BannerBlackBarCanvasController) {
    using B = BannerBlackBarCanvasController;
    r.Field("rightImage", &B::rightImage);
    r.Field("leftImage", &B::leftImage);
    r.Method("SetImageSizesAndPosition", &B::SetImageSizesAndPosition);
}

void BannerBlackBarCanvasController::Start() { SetImageSizesAndPosition(); }

void BannerBlackBarCanvasController::SetImageSizesAndPosition() {
    ShowAdsController* ads = ShowAdsController::Instance();
    AdmobAdsController* direct = AdmobAdsController::Instance();
    engine::Image* right = rightImage.get();
    engine::Image* left = leftImage.get();
    auto show = [](engine::Image* img, bool on) {
        if (img) img->gameObject()->SetActive(on);
    };
    // Both anchors and the pivot share one point, so a zero anchoredPosition puts the bar flush
    // against that edge or corner and sizeDelta is its full size.
    auto place = [](engine::Image* img, engine::Vector2 corner, float width, float height) {
        auto* rt = img->gameObject()->GetComponent<engine::RectTransform>();
        if (!rt) return;
        img->transform()->SetLocalPosition({0, 0, 0});
        rt->anchorMin = rt->anchorMax = rt->pivot = corner;
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {width, height};
    };
    // Without a ShowAdsController this is false, so the two-bar layout is used.
    const bool single = ads && ads->bannerCountType == BannerCountType::SingleBanner;
    auto* first = direct ? direct->bannerView.get() : nullptr;
    auto* second = direct ? direct->bannerView_2.get() : nullptr;
    if (single) {
        // A mediated banner gets no bar from here, and without a direct view there is no height to
        // copy. Past this test `first` is set, which also means `direct` is not null below.
        if ((ads && ads->doShowMediatedBanner) || !first) {
            show(right, false);
            show(left, false);
            return;
        }
        show(right, true);
        show(left, false);
        // The bar hangs from the top centre, a little larger than the banner: at 50 percent of a
        // 1920 pixel wide screen it is 960 + 30 = 990 wide.
        if (right)
            place(right, {0.5f, 1}, direct->screenPercentage / 100.f * static_cast<float>(engine::Screen::width()) + 30.f,
                  first->GetHeightInPixels() + 5.f);
        return;
    }
    // Both bars are switched on first, then each one whose banner view is missing is switched off
    // again.
    show(right, true);
    show(left, true);
    if (first && right)
        place(right, {1, 1}, 925.f, first->GetHeightInPixels() + 5.f);
    else
        show(right, false);
    if (second && left)
        place(left, {0, 1}, 925.f, second->GetHeightInPixels() + 5.f);
    else
        show(left, false);
}


float BannersTopBand() {
    const float top = static_cast<float>(engine::Screen::height());
    float band = 0;
    auto take = [&](engine::Component* c) {
        if (!c || !c->gameObject()->activeInHierarchy()) return;
        auto* rt = c->GetComponent<engine::RectTransform>();
        if (!rt) return;
        const engine::Rect r = rt->screenRect();
        // Screen y grows upwards. On a 1080 high screen a strip from y 980 to 1080 gives a band of
        // 100; one whose upper edge is at 1070 is not at the top and is ignored. The deepest strip
        // wins, and one pixel of slack absorbs rounding.
        if (r.width > 0 && r.height > 0 && r.yMax() >= top - 1.f) band = std::max(band, top - r.yMin());
    };
    for (AdServiceBanner* banner : engine::FindObjectsOfType<AdServiceBanner>()) take(banner->strip.get());
    for (BannerBlackBarCanvasController* bars : engine::FindObjectsOfType<BannerBlackBarCanvasController>()) {
        take(bars->rightImage.get());
        take(bars->leftImage.get());
    }
    return band;
}
