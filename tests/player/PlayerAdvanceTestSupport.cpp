#include "PlayerAdvanceTestSupport.hpp"

#include "engine/Transform.hpp"
#include "player/UnitAnimator.hpp"

#include <algorithm>
#include <cstdlib>

namespace modestest {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

SKY_DEFINE_COMPONENT(ModeProbeMovement) {}
SKY_DEFINE_COMPONENT(ModeProbeCombat) {}
SKY_DEFINE_COMPONENT(ModeProbeFlying) {}
SKY_DEFINE_COMPONENT(ModeProbeRagdoll) {}
SKY_DEFINE_COMPONENT(ModeProbePanel) {}
SKY_DEFINE_COMPONENT(ModeProbeController) {}

void PlayerAdvanceTest::SetUp() {
    engine::Log::SetQuiet(std::getenv("MODES_LOG") == nullptr);
    engine::Runtime::Get().Reset();
    engine::Log::ResetCounts();
    engine::Report::Clear();
    engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/../../assets"));
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string;
    // afterwards it holds the real directory name.
    std::string pattern = (std::filesystem::temp_directory_path() / "skyline-modes-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    ASSERT_TRUE(engine::PrefStore::Global().Open((dir / "prefs.sqlite").string()));
    Calls().clear();
}

void PlayerAdvanceTest::TearDown() {
    engine::Runtime::Get().Reset();
    engine::PrefStore::Global().Close();
    engine::PrefStore::Global().DeleteAll();
    // With an error code remove_all does not throw, so a leftover file cannot fail the test here.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void PlayerAdvanceTest::BuildManagers(bool withFlow) {
    auto& rt = engine::Runtime::Get();
    managers = rt.CreateObject("GameManagers");
    managers->AddComponent<GameStateController>();
    auto* scene = managers->AddComponent<GameObjectsContainer>();
    scene->genericLevelsPrefabString = "GenericLevel";
    auto* ui = managers->AddComponent<UIObjectsContainer>();
    managers->AddComponent<TimeManager>();
    managers->AddComponent<CoroutineExtensions>();
    managers->AddComponent<CM_CameraController>();
    managers->AddComponent<ModeProbePanel>();
    managers->AddComponent<CreateAI>();
    if (withFlow) managers->AddComponent<GameController>();
    // Starts hidden, so a test that finds it active knows the death turned it on.
    deathPanel = rt.CreateObject("WastedPanel", managers);
    deathPanel->SetActive(false);
    ui->playerDeathWastedPanel = deathPanel;
}

namespace {
// Puts a stand-in where the template's component was and points the registry at it.
template <class Probe, class Real>
Probe* Swap(engine::GameObject* go, engine::Ref<Real>& slot) {
    const bool on = slot ? slot->enabled() : true;
    if (Real* old = slot.get()) go->RemoveComponent(old);
    Probe* probe = go->AddComponent<Probe>();
    probe->SetEnabled(on);
    slot = probe;
    return probe;
}
}  // namespace

void PlayerAdvanceTest::SpawnPlayer(bool probeController) {
    player = engine::Assets::Instantiate("PlayerCharacter");
    ASSERT_NE(player, nullptr);
    registry = player->GetComponent<PlayerCharacterScriptsContainer>();
    ASSERT_NE(registry, nullptr);
    Swap<ModeProbeMovement>(player, registry->playerMovement);
    Swap<ModeProbeCombat>(player, registry->playerCombat);
    Swap<ModeProbeFlying>(player, registry->playerFlyingController);
    Swap<ModeProbeRagdoll>(player, registry->playerRagdollController);
    if (probeController) Swap<ModeProbeController>(player, registry->playerAdvanceController);
    // Read only after the optional swap, because the swap removes the template's own controller
    // and an earlier pointer would dangle.
    mode = registry->playerAdvanceController.get();
    ASSERT_NE(mode, nullptr);
    GameObjectsContainer::Instance()->CurrentPlayer().ChangeCurrentPlayer(
        player->transform(), CurrentPlayerStateEnum::TPCombatMode, registry->cameraConfig->lookAt.get());
    Frames(1);
}

int PlayerAdvanceTest::Count(const std::string& call) {
    return static_cast<int>(std::count(Calls().begin(), Calls().end(), call));
}

}  // namespace modestest
