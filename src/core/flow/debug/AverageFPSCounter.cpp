#include "core/flow/debug/AverageFPSCounter.hpp"

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <string>

SKY_DEFINE_COMPONENT(AverageFPSCounter) {
    r.Field("fpsText", &AverageFPSCounter::fpsText);
    r.Field("updateInterval", &AverageFPSCounter::updateInterval);
    r.Field("toggleKey", &AverageFPSCounter::toggleKey);
}

void AverageFPSCounter::Start() { timeLeft_ = updateInterval; }

void AverageFPSCounter::Update() {
    if (toggleKey != engine::KeyCode::None && engine::Input::GetKeyDown(toggleKey) && fpsText) {
        engine::GameObject* shown = fpsText->gameObject();
        shown->SetActive(!shown->activeSelf());
    }
    const float dt = engine::Time::deltaTime();
    resetTimer_ = std::max(0.f, resetTimer_ - dt);
    timeLeft_ -= dt;
    if (dt > 0) sum_ += engine::Time::timeScale() / dt;
    ++frames_;
    if (timeLeft_ > 0) return;
    timeLeft_ = updateInterval;
    if (fpsText) fpsText->text = std::to_string(static_cast<int>(sum_ / static_cast<float>(frames_)));
    if (resetTimer_ <= 0) {
        resetTimer_ = 60;
        sum_ = 0;
        frames_ = 0;
    }
}
