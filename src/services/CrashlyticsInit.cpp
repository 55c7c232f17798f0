#include "services/CrashlyticsInit.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/Analytics.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Report.hpp"

SKY_DEFINE_COMPONENT(CrashlyticsInit) { Singleton<CrashlyticsInit>::ReflectSingleton(r); }

void CrashlyticsInit::Awake() {
    Singleton<CrashlyticsInit>::Awake();
    if (IsDestroying()) return;
    AmbrelDebugExtensions::Log("analytics consent: ad user data, analytics storage, ad personalisation, ad storage granted");
    // The check's answer is handled on the main thread, a frame later, as the service would deliver it.
    engine::Ref<CrashlyticsInit> self = this;
    engine::MainThreadQueue::Enqueue([self] {
        CrashlyticsInit* me = self.get();
        if (!me) return;
        if (!engine::Analytics::IsOpen()) {
            // Opening the file already said why, where it failed; a run without saves has none.
            AmbrelDebugExtensions::Log("Could not resolve all analytics dependencies: the analytics queue is not open; "
                                       "the service is not safe to use");
            return;
        }
        me->app = true;
        engine::Report::Note("analytics ready", {});
        me->AskForNotificationRequest();
    });
}

void CrashlyticsInit::AskForNotificationRequest() { AmbrelDebugExtensions::Log("permission granted!!"); }
