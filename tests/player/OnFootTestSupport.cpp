/*
 * Gives each test a fresh runtime and a scratch asset folder, then puts the managers and a floor
 * into the world. The game's data is copied and the test blows and templates are written before
 * the asset loader is pointed at the folder. SpawnPlayer fills the player, registry, move and
 * combat pointers, so it must run before the helpers that read them. TearDown empties the runtime
 * and the asset cache before it deletes the folder.
 */
#include "OnFootTestSupport.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Physics.hpp"

#include <cstdlib>
#include <fstream>

namespace onfoot {

namespace {
// The fields are pasted in as raw JSON, so they bring their own quotes and commas but no closing
// brace. The temporary stream closes at the end of the statement, which leaves the file complete
// for the loader.
void WriteBlow(const std::filesystem::path& dir, const std::string& name, const std::string& fields) {
    std::ofstream(dir / (name + ".json")) << R"({"type": "DamageObject_DC", )" << fields << "}\n";
}
}  // namespace

// A missing asset marks the test as failed but still returns a blow, with a null asset, so the
// caller goes on running.
DamageObject Blow(const char* asset, engine::GameObject* inflictor) {
    DamageObject d;
    d.damageObject_DC.name = asset;
    d.damageObject_DC.asset = engine::Assets::LoadData<DamageObject_DC>(asset);
    EXPECT_NE(d.damageObject_DC.asset, nullptr) << asset;
    d.inflictor = inflictor;
    return d;
}

void OnFootTest::SetUp() {
    engine::Log::SetQuiet(std::getenv("ONFOOT_LOG") == nullptr);
    engine::Runtime::Get().Reset();
    // Cleared after the runtime reset, so anything the reset logs stays out of the test's warning
    // count.
    engine::Log::ResetCounts();
    engine::Report::Clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "skyline-onfoot-XXXXXX").string();
    // mkdtemp replaces the six X's in the buffer it is given, so the string must be writable;
    // afterwards it holds the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    const std::filesystem::path game = std::filesystem::path(SKYLINE_FIXTURES_DIR) / ".." / ".." / "assets";
    // The folder index does not follow links below the root: the game's data is copied.
    for (const char* kind : {"templates", "animators", "scenes", "data"}) {
        // The copy below creates only the last folder of its target, so the parent has to exist
        // first.
        std::filesystem::create_directories(root / kind);
        std::filesystem::copy(game / kind, root / kind / "game", std::filesystem::copy_options::recursive);
    }
    std::filesystem::create_directories(root / "data" / "test");
    // The two rates differ, so a test can tell the child's particle system from the grandchild's.
    std::ofstream(root / "templates" / "game" / "TestSpark.json")
        << R"({"name": "TestSpark", "children": [{"name": "Direct", "components": [{"type": "ParticleSystem",
              "main": {"playOnAwake": false}, "emission": {"rateOverTime": 2.5}}], "children": [{"name": "Deep",
              "components": [{"type": "ParticleSystem", "main": {"playOnAwake": false}, "emission": {"rateOverTime": 3.5}}]}]}]})";
    std::ofstream(root / "templates" / "game" / "TestStone.json")
        << R"({"name": "TestStone", "components": [{"type": "Rigidbody", "useGravity": false},
              {"type": "SphereCollider", "radius": 0.1}, {"type": "Projectile", "speed": 10,
              "damage": {"damageObject_DC": "TestJab_DC"}}]})";
    const std::filesystem::path blows = root / "data" / "test";
    WriteBlow(blows, "TestWindow_DC", R"("animTrigger": "Punch", "animTriggerIndex": 1, "duration": 1, "comboResetTime": 0.5)");
    WriteBlow(blows, "TestOverride_DC",
              R"("animTrigger": "Punch", "damage": 5, "DefenceOverride": true, "CollSize": 1, "collDistance": 0.8, "collHeight": 1)");
    WriteBlow(blows, "TestShot_DC", R"("damage": 5, "isShootingModeDamage": true)");
    WriteBlow(blows, "TestKnockDown_DC", R"("damage": 1, "knockDown": true, "knockBackForce": 3)");
    WriteBlow(blows, "TestJab_DC", R"("damage": 5, "knockBackForce": 3)");
    engine::Assets::SetRoot(root.string());

    auto* managers = engine::Runtime::Get().CreateObject("GameManagers");
    managers->AddComponent<GameStateController>();
    managers->AddComponent<GameObjectsContainer>();
    managers->AddComponent<InputsHandler>();
    // Centred at -0.5 and 1 high, so its top lies at y = 0, the default spawn height.
    Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
}

// Some tests call this and SetUp themselves between cases. The player pointers keep their old
// values, so such a test must spawn again before using them.
void OnFootTest::TearDown() {
    engine::Runtime::Get().Reset();
    engine::Assets::ClearCache();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

engine::GameObject* OnFootTest::Box(const std::string& name, engine::Vector3 position, engine::Vector3 scale) {
    engine::GameObject* box = engine::Runtime::Get().CreateObject(name);
    box->transform()->SetPosition(position);
    box->transform()->SetLocalScale(scale);
    box->AddComponent<engine::BoxCollider>();
    return box;
}

void OnFootTest::SpawnPlayer(engine::Vector3 at) {
    player = SpawnAt("PlayerCharacter", at);
    ASSERT_NE(player, nullptr);
    registry = player->GetComponent<PlayerCharacterScriptsContainer>();
    ASSERT_NE(registry, nullptr);
    move = registry->playerMovement.get();
    combat = registry->playerCombat.get();
    // Past the first blow's grace time (measured from 0) too.
    Seconds(0.25f);
    combat->lastAttackButtonPressedTime = 0;
}

engine::GameObject* OnFootTest::SpawnAt(const std::string& templ, engine::Vector3 at, float yaw) {
    return engine::Assets::Instantiate(templ, at, engine::Quaternion(glm::radians(engine::Vector3(0, yaw, 0))));
}

// The vertical part is left out, so falling or jumping does not count as speed.
float OnFootTest::HorizontalSpeed() const {
    const engine::Vector3 v = Body()->velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// The condition is tested before each frame and once more at the limit: one that already holds
// costs no frame, and one that comes true in the last frame still counts.
bool OnFootTest::Until(const std::function<bool()>& done, float limit) {
    const float end = engine::Time::time() + limit;
    while (engine::Time::time() < end) {
        if (done()) return true;
        Frames(1);
    }
    return done();
}

}  // namespace onfoot
