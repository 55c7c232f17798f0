/*
 * Writes two start-up flags into optional text labels every frame. The initialised flag may hold
 * no value yet, and then only its caption is shown.
 */
#include "core/flow/debug/TestingAdsScript.hpp"

#include "engine/ui/Text.hpp"
#include "services/AdmobAdsController.hpp"
#include "services/ShowAdsFlag_ServerDownload.hpp"

SKY_DEFINE_COMPONENT(TestingAdsScript) {
    r.Field("admobValue", &TestingAdsScript::admobValue);
    r.Field("dataDownloadedFromServerValue", &TestingAdsScript::dataDownloadedFromServerValue);
}

void TestingAdsScript::Update() {
    const auto& initialised = AdmobAdsController::isAdmobInitialized;
    // Testing the flag before reading it keeps "not known yet" (nothing after the colon) apart
    // from "False".
    if (admobValue)
        admobValue->text = std::string("admobValue : ") + (initialised ? (*initialised ? "True" : "False") : "");
    if (dataDownloadedFromServerValue)
        dataDownloadedFromServerValue->text = std::string("dataDownloadedFromServerValue : ") +
                                              (ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag ? "True" : "False");
}
