#include "core/flow/CoreReport.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/camera/CM_CameraController.hpp"
#include "core/save/Data_Container.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "missions/LevelController.hpp"
#include "missions/LevelReport.hpp"

namespace CoreReport {

namespace {

// Numbers written in place: a steady frame allocates nothing.
void SetVector(engine::Json& slot, const engine::Vector3& v) {
    if (!slot.is_array() || slot.size() != 3) slot = engine::Json::array({0.0, 0.0, 0.0});
    slot[0] = v.x;
    slot[1] = v.y;
    slot[2] = v.z;
}

void SetString(engine::Json& game, const char* key, const char* value) {
    auto it = game.find(key);
    if (it == game.end() || !it->is_string() || it->get_ref<const std::string&>() != value) game[key] = value;
}

// Where the controlled player is now and how fast it moves.
void RefreshPlayer(engine::Json& game) {
    if (!GameObjectsContainer::HasInstance()) return;
    engine::Transform* player = GameObjectsContainer::Instance()->CurrentPlayer().PlayerTransform();
    if (!player) return;
    engine::Json& entry = game["player"];
    if (!entry.is_object()) entry = engine::Json::object();
    SetVector(entry["position"], player->position());
    if (engine::Rigidbody* body = player->GetComponent<engine::Rigidbody>()) SetVector(entry["velocity"], body->velocity());
}

// The rig's camera state and the virtual camera the brain shows.
void RefreshCamera(engine::Json& game) {
    if (!CM_CameraController::HasInstance()) return;
    engine::Json& camera = game["camera"];
    if (!camera.is_object()) camera = engine::Json::object();
    SetString(camera, "state", engine::EnumToString(CM_CameraController::Instance()->CurrentCameraState()).c_str());
    engine::VirtualCamera* live = engine::VirtualCamera::LiveCamera();
    SetString(camera, "live", live ? live->gameObject()->name.c_str() : "none");
}

}  // namespace

void Refresh() {
    engine::Json& game = engine::Report::Game();
    // Coins and level come from the store: looked up again only when it changed, or when the
    // section was replaced (a new map) or lost keys since the last write.
    static uint64_t seenPrefs = ~uint64_t(0);
    static const void* seenSection = nullptr;
    static size_t seenSize = 0;
    const uint64_t prefs = engine::PrefStore::Global().Version();
    const void* section = game.is_object() ? game.get_ptr<const engine::Json::object_t*>() : nullptr;
    if (prefs != seenPrefs || section != seenSection || game.size() != seenSize) {
        int coins = Data_Container::SavedCoins();
        int level = PlayerPrefsHandler::CurrentLevel();
        auto coinsIt = game.find("coins");
        if (coinsIt == game.end() || *coinsIt != coins) game["coins"] = coins;
        auto levelIt = game.find("level");
        if (levelIt == game.end() || *levelIt != level) game["level"] = level;
        seenPrefs = prefs;
    }
    RefreshPlayer(game);
    RefreshCamera(game);
    LevelReport::Refresh();
    seenSection = game.is_object() ? game.get_ptr<const engine::Json::object_t*>() : nullptr;
    seenSize = game.size();
}

namespace {
// Without the player's registry, the camera rig or a level there is nothing a frame could
// change but coins and level, which come from the store: the hook then sleeps until one of
// them is added, and the report takes coins and level when it is written.
class ReportSystem : public engine::System {
public:
    ReportSystem() {
        WakeOnAdd(GameObjectsContainer::StaticType(), engine::SystemPhase::EndOfFrame);
        WakeOnAdd(CM_CameraController::StaticType(), engine::SystemPhase::EndOfFrame);
        WakeOnAdd(LevelController::StaticType(), engine::SystemPhase::EndOfFrame);
    }
    // After the store flush, so the figures are what the file holds.
    int Order() const override { return 1000; }
    void OnEndOfFrame() override {
        Refresh();
        if (GameObjectsContainer::StaticType().instances.empty() && CM_CameraController::StaticType().instances.empty() &&
            LevelController::StaticType().instances.empty())
            Sleep(engine::SystemPhase::EndOfFrame);
    }
    void OnReset() override {
        LevelReport::Forget();
        Wake(engine::SystemPhase::EndOfFrame);
    }
    // Asleep means it has run and has had nothing to do since: what the store says now.
    void BeforeReport() {
        if (Asleep(engine::SystemPhase::EndOfFrame)) Refresh();
    }
};

struct RegisterReportSystem {
    RegisterReportSystem() {
        static ReportSystem system;
        engine::Runtime::Get().AddSystem(&system);
        engine::Report::AddRefresher([] { system.BeforeReport(); });
    }
};
const RegisterReportSystem registerReportSystem;
}  // namespace

}  // namespace CoreReport
