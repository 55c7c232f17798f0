/*
 * Passes a slow-motion request from a scene event to the TimeManager; when there is none, it logs
 * a warning and does nothing else.
 */
#include "missions/SlowMotionEventCaller.hpp"

#include "core/base/TimeManager.hpp"
#include "engine/Log.hpp"

SKY_DEFINE_COMPONENT(SlowMotionEventCaller) { r.Method("DoSlowmotion", &SlowMotionEventCaller::DoSlowmotion); }

void SlowMotionEventCaller::DoSlowmotion(float slowdownLength) {
    if (TimeManager* time = TimeManager::Instance())
        time->DoSlowmotion(slowdownLength);
    else
        engine::Log::WarningOnce("slowmotion-no-time", "no TimeManager in the scene; no slow motion");
}
