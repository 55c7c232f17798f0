#pragma once
// Ads against the real local ad service: the test starts it on 127.0.0.1 from a copy of the
// shipped folder, points the kits at it and builds the ad managers in a small scene. Frames run
// the engine's headless clock (1/60 s of real time each); between frames the test waits for the
// web workers and the kits' callback thread, so every answer lands on the next frame.
#include "core/CoreTestSupport.hpp"

#include "AdServer.hpp"
#include "core/base/CoroutineExtensions.hpp"
#include "core/base/TimeManager.hpp"
#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Web.hpp"
#include "services/AdServiceKit.hpp"
#include "services/AdmobAdsController.hpp"
#include "services/GoogleMobileAdsConsentController.hpp"
#include "services/LevelPlayAdsController.hpp"
#include "services/ShowAdsController.hpp"
#include "services/ShowAdsFlag_ServerDownload.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AdsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Assets::SetRoot(SKYLINE_ASSETS_DIR);
        setenv("SKYLINE_REACHABILITY", "lan", 1);
        engine::Report::Clear();
        content_ = dir_ / "adservice";
        std::filesystem::copy(SKYLINE_ADSERVICE_CONTENT, content_, std::filesystem::copy_options::recursive);
        ResetStatics();
        engine::Log::SetSink([this](bool error, std::string_view message) {
            (error ? errors : warnings).push_back(std::string(message));
        });
    }
    void TearDown() override {
        engine::Log::SetSink(nullptr);
        Settle();
        engine::Runtime::Get().Reset();
        Settle();
        engine::MainThreadQueue::Drain();
        if (server) server->Stop();
        server.reset();
        AdService::SetAddress("");
        ResetStatics();
        unsetenv("SKYLINE_REACHABILITY");
        CoreTest::TearDown();
    }
    static void ResetStatics() {
        AdmobAdsController::isAdmobInitialized.reset();
        AdmobAdsController::clock = [] { return std::chrono::system_clock::now(); };
        ShowAdsController::isFirstAppOpenAdShown = false;
        ShowAdsFlag_ServerDownload::dataDownloadedFromServerFlag = false;
        ShowAdsFlag_ServerDownload::utcClock = nullptr;
        Data_Container::currentRewardedAdId = 0;
        TimeManager::ClearPauses();
        engine::Time::SetTimeScale(1);
        AdService::timeoutSeconds = 5;
    }

    void WriteContent(const std::string& name, const std::string& text) { std::ofstream(content_ / name) << text; }
    // The service over the test's folder, on a free port of 127.0.0.1.
    void StartService() {
        server = std::make_unique<adservice::AdServer>(content_.string());
        ASSERT_TRUE(server->Start("127.0.0.1", 0));
        AdService::SetAddress(server->address());
    }

    // Waits for the web workers and the kits' callback thread (no frames run).
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            engine::Web::WaitIdle(10);
            AdService::FlushCallbacks();
        }
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Runtime::Get().RunFrames(1);
            Settle();
        }
    }
    // Steps until `done` holds; false after `frames`.
    static bool Until(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    static void Seconds(float real) { Step(static_cast<int>(real * 60.f + 0.5f)); }

    // The ad managers of the gameplay scene, the player's consent answer given (1 yes, 0 no, -1 none).
    void BuildManagers(int consent = 1) {
        engine::GameObject* go = engine::GameObject::Create("AdManagers");
        host = go->AddComponent<CoroutineExtensions>();
        wallet = go->AddComponent<Data_Container>();
        consentController = go->AddComponent<GoogleMobileAdsConsentController>();
        consentController->userAccessValue = consent;
        ads = go->AddComponent<ShowAdsController>();
        ads->blackBarBannerCanvasTemplate.name = "BlackBarBannerCanvas";
        ads->blackAppOpenCanvasTemplate.name = "BlackAppOpenCanvas";
        ads->rewardedAdNotAvailableCanvasTemplate.name = "RewardedAdNotAvailableCanvas";
        direct = go->AddComponent<AdmobAdsController>();
        mediation = go->AddComponent<LevelPlayAdsController>();
        switches = go->AddComponent<ShowAdsFlag_ServerDownload>();
    }
    // Managers built and every network loading, the shipped switch file applied.
    void StartAds(int consent = 1) {
        StartService();
        BuildManagers(consent);
        ASSERT_TRUE(Until([this] { return ads->isInitialAdsCallForAllNetworksAlreadyCalled; })) << Dump();
    }
    bool DirectInterstitialReady() const { return direct->IsInterstitialLoaded(); }

    // Report events of a name since the test began.
    std::vector<engine::Json> Events(const std::string& what, const std::string& contains = "") const {
        std::vector<engine::Json> out;
        engine::Report::FindSince(0, [&](const engine::Json& e) {
            if (e.value("what", "") == what && (contains.empty() || e.dump().find(contains) != std::string::npos))
                out.push_back(e);
            return false;
        });
        return out;
    }
    std::string Dump() const {
        std::string s;
        engine::Report::FindSince(0, [&](const engine::Json& e) {
            s += e.dump() + "\n";
            return false;
        });
        for (auto& w : warnings) s += "warning: " + w + "\n";
        for (auto& e : errors) s += "error: " + e + "\n";
        return s;
    }
    // The full-screen ad on screen, or null.
    static engine::GameObject* AdOnScreen() { return engine::GameObject::Find("AdFullScreen"); }
    // Taps the ad's close control as a player would, once it is there.
    bool CloseAd() {
        if (!Until([] {
                engine::GameObject* close = engine::GameObject::Find("AdCloseButton");
                return close && close->activeInHierarchy();
            }))
            return false;
        engine::GameObject::Find("AdFullScreen")->GetComponent<AdServiceScreen>()->Close();
        Step(2);
        return AdOnScreen() == nullptr;
    }

    std::filesystem::path content_;
    std::unique_ptr<adservice::AdServer> server;
    CoroutineExtensions* host = nullptr;
    Data_Container* wallet = nullptr;
    GoogleMobileAdsConsentController* consentController = nullptr;
    ShowAdsController* ads = nullptr;
    AdmobAdsController* direct = nullptr;
    LevelPlayAdsController* mediation = nullptr;
    ShowAdsFlag_ServerDownload* switches = nullptr;
    std::vector<std::string> warnings, errors;
};
