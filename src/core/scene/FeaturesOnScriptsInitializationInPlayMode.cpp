/*
 * Switches one object at a chosen moment in this component's life. Three callbacks pass their
 * moment to Execute, which lets only the configured one through and runs the switch at once or
 * after a delay. The switch then reports what it did through a game signal.
 */
#include "core/scene/FeaturesOnScriptsInitializationInPlayMode.hpp"

#include "core/base/GameSignals.hpp"
#include "engine/GameObject.hpp"

namespace {
struct RegisterExecutionNames {
    RegisterExecutionNames() {
        engine::RegisterEnum<ExecutionArea>(
            {{"OnEnable", ExecutionArea::OnEnable}, {"OnAwake", ExecutionArea::OnAwake}, {"OnStart", ExecutionArea::OnStart}});
        engine::RegisterEnum<ExecutionType>({{"EnableTargetObject", ExecutionType::EnableTargetObject},
                                             {"DisableTargetObject", ExecutionType::DisableTargetObject}});
    }
} registerExecutionNames;
}  // namespace

using F = FeaturesOnScriptsInitializationInPlayMode;

SKY_DEFINE_COMPONENT(FeaturesOnScriptsInitializationInPlayMode) {
    r.Field("executionArea", &F::executionArea);
    r.Field("executionType", &F::executionType);
    r.Field("targetedObject", &F::targetedObject);
    r.Field("waitTime", &F::waitTime);
    r.Method("PostCodeToExecute", &F::PostCodeToExecute);
}

void F::Awake() { Execute(ExecutionArea::OnAwake); }
// Enabling can happen again and again, so with this choice the switch repeats each time.
void F::OnEnable() { Execute(ExecutionArea::OnEnable); }
void F::Start() { Execute(ExecutionArea::OnStart); }

void F::Execute(ExecutionArea when) {
    if (when != executionArea) return;
    // A wait of zero or less runs within the same call.
    if (waitTime > 0)
        Invoke("PostCodeToExecute", waitTime);
    else
        PostCodeToExecute();
}

void F::PostCodeToExecute() {
    // Looked up when the switch runs, not when it was scheduled, so a reference that is empty by
    // then ends it quietly.
    engine::GameObject* target = targetedObject.get();
    if (!target) return;
    const bool on = executionType == ExecutionType::EnableTargetObject;
    target->SetActive(on);
    // Sent even if the target was already in that state.
    GameSignals::PlayerNoteRequested().Invoke(on ? "object shown" : "object hidden", {{"object", target->name}});
}
