#pragma once
// The shooting range of the weapons fixtures, loaded in-process on the game's own data (a
// copy of assets/ with the range scene beside it), with a real preference file in a fresh
// temporary folder and a real physics world. Helpers reach the range's parts by name.
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Transform.hpp"
#include "player/HealthSystem.hpp"
#include "weapons/BulletCountController.hpp"
#include "weapons/RaycastFireController.hpp"
#include "weapons/WeaponSelector.hpp"
#include "weapons/machinegun.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class WeaponsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Runtime::Get().Reset();
        engine::Log::ResetCounts();
        engine::Report::Clear();
        std::string pattern = (std::filesystem::temp_directory_path() / "skyline-weapons-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        const std::filesystem::path assets = dir_ / "assets";
        std::filesystem::copy(SKYLINE_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(std::filesystem::path(SKYLINE_FIXTURES_DIR) / "weapons/scenes/ShootingRange.json",
                                   assets / "scenes/ShootingRange.json");
        engine::Assets::SetRoot(assets.string());
        ASSERT_TRUE(engine::PrefStore::Global().Open((dir_ / "prefs.sqlite").string()));
        PlayerPrefsHandler::ClearLevelCaches();
    }
    void TearDown() override {
        engine::Input::ResetAll();
        engine::Runtime::Get().Reset();
        engine::PrefStore::Global().Close();
        engine::PrefStore::Global().DeleteAll();
        engine::Assets::SetRoot(SKYLINE_ASSETS_DIR);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The range, one frame in.
    void LoadRange() {
        ASSERT_TRUE(engine::SceneManager::LoadScene("ShootingRange"));
        Frames(1);
        ASSERT_NE(Player(), nullptr);
    }
    // The rifle of rack index 1 owned, as after a purchase.
    static void SaveUnlocked() { PlayerPrefsHandler::UnlockGunWithID(19); }
    static void Frames(int n) { engine::Runtime::Get().RunFrames(n); }
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }

    static engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }
    static PlayerCharacterScriptsContainer* Player() { return PlayerCharacterScriptsContainer::Instance(); }
    static WeaponSelector* Rack() { return Player()->weaponSelector.get(); }
    static RaycastFireController* Shooter() { return GameObjectsContainer::Instance()->raycastFireController.get(); }
    static BulletCountController* Counts() { return BulletCountController::Instance(); }
    static machinegun* Gun(int rackIndex) {
        return Rack()->Weapons[rackIndex]->GetComponent<machinegun>();
    }
    static HealthSystem* EnemyHealth() { return Find("TargetEnemy")->GetComponent<HealthSystem>(); }
    // The range with the gun of `id` bought and in hand, shooting mode on and, after `settle`
    // seconds, its first reload over.
    template <class Gun>
    Gun* Hold(int id, float settle) {
        PlayerPrefsHandler::UnlockGunWithID(id);
        PlayerPrefsHandler::SetCurrentSelectedGun(GunTypeInSelection::TwoHanded, id);
        LoadRange();
        Find("PlayerCharacter")->SendMessage("EnableShootingMode");
        Seconds(settle);
        Gun* gun = Rack()->Weapons[id - 18]->template GetComponent<Gun>();
        EXPECT_TRUE(gun && gun->gameObject()->activeInHierarchy());
        return gun;
    }
    // Shooting mode on, the current gun shown (0.15 s) and its first reload over.
    void EnterShootingMode() {
        Find("PlayerCharacter")->SendMessage("EnableShootingMode");
        Seconds(3.f);
    }

    static std::vector<engine::Json> Events(const std::string& what) {
        std::vector<engine::Json> out;
        const engine::Json report = engine::Report::Build();
        for (const auto& e : report["events"])
            if (e["what"] == what) out.push_back(e);
        return out;
    }

    std::filesystem::path dir_;
};
