#pragma once
// Owns the gameplay time scale: slow-motion drops that recover linearly in real time, a hold
// at 0 while the game state pauses time, and a physics step that follows the scale.
#include "core/base/Singleton.hpp"

#include <string>

class TimeManager : public Singleton<TimeManager> {
    SKY_COMPONENT(TimeManager, Singleton<TimeManager>)
public:
    float slowdownFactor = 0.05f;
    // Real seconds the recovery to the target takes.
    float slowdownLength = 2.f;
    // The scale recovery climbs to and never exceeds; the player's death lowers it.
    float targetFrameRateAfterSlowMotion = 1.f;

    static constexpr float kBaseFixedStep = 0.02f;

    void DoSlowmotion(float slowdownLength);
    // Stores the length now, starts the effect after `delay` seconds of game time.
    void DoSlowmotionWithDelay(float delay, float slowdownLength);

    void Update() override;

    // Pauses kept by reason ("ad countdown", "pause menu", "offline", "consent"): game time stands
    // still while any reason holds or the game state pauses it, and lifting one reason never lifts
    // another. When the last one goes, time runs at the full scale at once. This is the one place
    // that sets the time scale for a pause; it works without an instance (the scale is set here).
    static void PauseFor(const std::string& reason);
    static void ResumeFrom(const std::string& reason);
    static bool IsPausedFor(const std::string& reason);
    static bool AnyPause();
    static void ClearPauses();

private:
    void StartEffect();
    engine::Routine DelayedStart(float delay);
};
