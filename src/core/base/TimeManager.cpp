/*
 * Sets the engine's time scale from two sources: a slow-motion drop that climbs back to a target,
 * and a set of named pause reasons that holds the clock at zero. Starting the effect sets the low
 * scale once; Update then raises it frame by frame in unscaled time and clears the slow-motion
 * flag at the target. The reasons are static, shared by the static pause calls and Update, which
 * sets zero again each frame while a pause stands.
 */
#include "core/base/TimeManager.hpp"

#include <set>

#include "core/base/GameStateController.hpp"
#include "engine/Math.hpp"
#include "engine/Time.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(TimeManager) {
    Singleton<TimeManager>::ReflectSingleton(r);
    r.Field("slowdownFactor", &TimeManager::slowdownFactor);
    r.Field("slowdownLength", &TimeManager::slowdownLength);
    r.Field("targetFrameRateAfterSlowMotion", &TimeManager::targetFrameRateAfterSlowMotion);
    r.Method("DoSlowmotion", &TimeManager::DoSlowmotion);
}

namespace {

void SetFixedStepFor(float scale) {
    // The engine refuses a zero step; a stopped clock runs no physics steps anyway.
    engine::Time::SetFixedDeltaTime(scale * TimeManager::kBaseFixedStep);
}

}  // namespace

void TimeManager::DoSlowmotion(float length) {
    slowdownLength = length;
    StartEffect();
}

void TimeManager::DoSlowmotionWithDelay(float delay, float length) {
    // The length is one shared field: it also changes a recovery already running, and a later call
    // made during the delay replaces it for this start.
    slowdownLength = length;
    StartCoroutine(DelayedStart(delay));
}

engine::Routine TimeManager::DelayedStart(float delay) {
    co_await engine::WaitForSeconds(delay);
    StartEffect();
}

void TimeManager::StartEffect() {
    GameStateController* state = GameStateController::Instance();
    // Raised even under a pause, when the scale stays at 0; Update lowers it once the pause is
    // over and the target is reached.
    if (state) state->IsInSlowMotionEffect = true;
    // The pause outranks the effect, also on the frame the effect starts.
    if ((state && state->IsTimeScalePaused) || AnyPause()) return;
    engine::Time::SetTimeScale(slowdownFactor);
    SetFixedStepFor(slowdownFactor);
}

namespace {
std::set<std::string>& PauseReasons() {
    static std::set<std::string> reasons;
    return reasons;
}
}  // namespace

void TimeManager::PauseFor(const std::string& reason) {
    // A set keeps one entry per reason, so pausing twice for the same reason needs a single
    // resume.
    PauseReasons().insert(reason);
    engine::Time::SetTimeScale(0.f);
    engine::Time::SetFixedDeltaTime(kBaseFixedStep);
}

void TimeManager::ResumeFrom(const std::string& reason) {
    // A reason that was not held changes nothing, so a stray resume cannot cut a running slow
    // motion short.
    if (PauseReasons().erase(reason) == 0) return;
    if (!PauseReasons().empty()) return;
    GameStateController* state = GameStateController::Instance();
    if (state && state->IsTimeScalePaused) return;
    // HasInstance is asked first because Instance() alone would search the scenes when no manager
    // is registered.
    TimeManager* self = HasInstance() ? Instance() : nullptr;
    const float target = self ? std::max(0.f, self->targetFrameRateAfterSlowMotion) : 1.f;
    engine::Time::SetTimeScale(target);
    engine::Time::SetFixedDeltaTime(kBaseFixedStep);
}

bool TimeManager::IsPausedFor(const std::string& reason) { return PauseReasons().count(reason) > 0; }
bool TimeManager::AnyPause() { return !PauseReasons().empty(); }
// Leaves the scale alone: if no other pause stands, the next Update starts climbing from 0.
void TimeManager::ClearPauses() { PauseReasons().clear(); }

void TimeManager::Update() {
    GameStateController* state = GameStateController::Instance();
    if ((state && state->IsTimeScalePaused) || AnyPause()) {
        engine::Time::SetTimeScale(0.f);
        engine::Time::SetFixedDeltaTime(kBaseFixedStep);
        return;
    }
    const float target = std::max(0.f, targetFrameRateAfterSlowMotion);
    // With target 1, length 2 and a 0.02 s frame the scale gains 0.01, so the climb from 0.05
    // takes about 1.9 s and a full one from 0 takes 2 s.
    float scale = engine::Time::timeScale();
    // A zero or negative length would divide by nothing: jump straight to the target.
    if (slowdownLength > 0.f)
        scale += target / slowdownLength * engine::Time::unscaledDeltaTime();
    else
        scale = target;
    scale = engine::Mathf::Clamp(scale, 0.f, target);
    // Float steps fall a hair short of the target on the frame the recovery is due.
    if (target - scale < 1e-5f) scale = target;
    engine::Time::SetTimeScale(scale);
    SetFixedStepFor(scale);
    // Exact comparison works here because the step above assigns the target itself when the scale
    // is close.
    if (scale == target && state) state->IsInSlowMotionEffect = false;
}
