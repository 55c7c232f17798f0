#pragma once
// Applies a scene's radar and minimap configuration when that scene becomes the active one:
// the first record whose scene path (the scene's name) matches switches the system on or off and
// hands its configuration to the system. A scene without a record leaves the system as it was.
#include "engine/Component.hpp"
#include "missions/QuorvexTypes.hpp"

#include <vector>

class QuorvexSystem;

struct QVXSceneAsset {
    SKY_RECORD(QVXSceneAsset)
public:
    std::string path;
};

struct Configuration {
    SKY_RECORD(Configuration)
public:
    QVXSceneAsset _Scene;
    bool _DisabledInScene = false;
    engine::AssetRef<QVXSceneConfiguration> _Config;
};

class QuorvexSceneManager : public engine::Component {
    SKY_COMPONENT(QuorvexSceneManager, engine::Component)
public:
    std::vector<Configuration> Configurations;
    engine::Ref<QuorvexSystem> _QuorvexSystem;
    static QuorvexSceneManager* Instance() { return instance_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    // What a change of the active scene does, by the new scene's path.
    void OnActiveSceneChanged(const std::string& scenePath);

private:
    static inline engine::Ref<QuorvexSceneManager> instance_;
    engine::ListenerId listener_ = 0;
};
