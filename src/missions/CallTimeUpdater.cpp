/*
 * Counts game time while the component is enabled and writes it to a label as minutes and seconds.
 * Enabling restarts the count at zero, and each update adds the frame's time and rewrites the
 * label. The label's previous text doubles as the memory of the last second shown.
 */
#include "missions/CallTimeUpdater.hpp"

#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Text.hpp"

#include <cmath>
#include <cstdio>

SKY_DEFINE_COMPONENT(CallTimeUpdater) {
    r.Field("callTimerText", &CallTimeUpdater::callTimerText);
    r.Field("timeSinceeCall", &CallTimeUpdater::timeSinceeCall);
}

// Negative time counts as zero, and minutes run on past an hour: 3725.9 s is cut to 3725 and gives
// "62:05".
std::string CallTimeUpdater::Format(float seconds) {
    const long long whole = static_cast<long long>(std::floor(std::max(seconds, 0.f)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    return text;
}

void CallTimeUpdater::Awake() {
    if (!callTimerText) callTimerText = GetComponent<engine::Text>();
}

void CallTimeUpdater::OnEnable() {
    timeSinceeCall = 0.f;
    if (engine::Text* text = callTimerText.get()) text->SetText(Format(0.f));
}

void CallTimeUpdater::Update() {
    // Must be read before SetText below, or a change of second could not be seen.
    const std::string before = callTimerText ? callTimerText->text : std::string();
    timeSinceeCall += engine::Time::deltaTime();
    const std::string now = Format(timeSinceeCall);
    if (engine::Text* text = callTimerText.get()) text->SetText(now);
    // Each new quarter minute in the run report, not every second.
    if (now != before && static_cast<long long>(timeSinceeCall) % 15 == 0)
        engine::Report::Note("call time", {{"text", now}});
}
