/*
 * Applies a setup per scene to the navigation system whenever the active scene changes. The first
 * manager to wake becomes the shared instance, and a later one destroys its own object. While
 * enabled it listens for scene changes, looks the new scene up in its configurations, switches the
 * system on or off and passes on the config found.
 */
#include "missions/QuorvexSceneManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Runtime.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Transform.hpp"
#include "missions/QuorvexSystem.hpp"

SKY_DEFINE_RECORD(QVXSceneAsset) { r.Field("path", &QVXSceneAsset::path); }
SKY_DEFINE_RECORD(Configuration) {
    r.Field("_Scene", &Configuration::_Scene).Field("_DisabledInScene", &Configuration::_DisabledInScene);
    r.Field("_Config", &Configuration::_Config);
}
SKY_DEFINE_COMPONENT(QuorvexSceneManager) {
    r.Field("Configurations", &QuorvexSceneManager::Configurations);
    r.Field("_QuorvexSystem", &QuorvexSceneManager::_QuorvexSystem);
}

void QuorvexSceneManager::Awake() {
    if (instance_.IsAlive() && instance_.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
}

void QuorvexSceneManager::OnDestroy() {
    // A destroyed duplicate must not clear the reference to the manager that stays.
    if (instance_.get() == this) instance_.Reset();
}

void QuorvexSceneManager::OnEnable() {
    listener_ = engine::SceneManager::activeSceneChanged().AddListener(
        [this](engine::Scene, engine::Scene next) { OnActiveSceneChanged(next.name()); }, this);
}

void QuorvexSceneManager::OnDisable() { engine::SceneManager::activeSceneChanged().RemoveListener(listener_); }

void QuorvexSceneManager::Start() {
    if (!_QuorvexSystem) _QuorvexSystem = QuorvexSystem::Instance();
    if (QuorvexSystem* s = _QuorvexSystem.get(); s && s->KeepAliveOnLoad) {
        transform()->SetParent(nullptr);
        engine::DontDestroyOnLoad(gameObject());
    }
}

void QuorvexSceneManager::OnActiveSceneChanged(const std::string& scenePath) {
    if (Configurations.empty()) {
        engine::Log::Warning(this, "[QVX SceneManager] Could't find any scene configuration!");
        return;
    }
    // The first match wins; with no match the default record goes on to the checks below.
    Configuration record;
    for (const Configuration& c : Configurations)
        if (c._Scene.path == scenePath) {
            record = c;
            break;
        }
    // A scene marked as disabled needs no config. One that is neither disabled nor configured
    // leaves the system as the previous scene set it.
    if (!record._DisabledInScene && !record._Config) {
        engine::Log::Info(this, "[QVX SceneManager] Configuration is missing for current scene!");
        return;
    }
    if (!_QuorvexSystem) _QuorvexSystem = QuorvexSystem::Instance();
    QuorvexSystem* system = _QuorvexSystem.get();
    if (!system) {
        engine::Log::Error(this, "[QVX SceneManager] QuorvexSystem not found in scene!");
        // Disabling runs OnDisable, which removes the listener, so later scene changes are ignored
        // until the component is enabled again.
        SetEnabled(false);
        return;
    }
    system->EnableSystem(!record._DisabledInScene);
    // Also applied when the system has just been switched off, if the record has a config.
    if (record._Config) system->ApplySceneConfiguration(record._Config.get());
}
