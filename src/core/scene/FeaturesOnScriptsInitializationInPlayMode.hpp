#pragma once
// Switches a target object on or off when this component is enabled, created or started (as
// chosen), at once or after waitTime seconds. PostCodeToExecute is reachable by name, so
// buttons may call it too.
#include "engine/Reflect.hpp"

enum class ExecutionArea { OnEnable, OnAwake, OnStart };
enum class ExecutionType { EnableTargetObject, DisableTargetObject };

class FeaturesOnScriptsInitializationInPlayMode : public engine::Component {
    SKY_COMPONENT(FeaturesOnScriptsInitializationInPlayMode, engine::Component)
public:
    ExecutionArea executionArea = ExecutionArea::OnStart;
    ExecutionType executionType = ExecutionType::EnableTargetObject;
    engine::Ref<engine::GameObject> targetedObject;
    float waitTime = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void PostCodeToExecute();

private:
    void Execute(ExecutionArea when);
};
