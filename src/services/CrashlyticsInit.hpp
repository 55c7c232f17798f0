#pragma once
// The start-up of the crash-reporting, app-analytics and messaging service. Its dependency check is
// whether the analytics queue could be opened; once it passes, `app` is set and the fan-out sends
// app-analytics events. Without it the rest of the game runs on, without those events.
#include "core/base/Singleton.hpp"

class CrashlyticsInit : public Singleton<CrashlyticsInit> {
    SKY_COMPONENT(CrashlyticsInit, Singleton<CrashlyticsInit>)
public:
    // The service's application handle is there (the dependency check passed).
    bool app = false;

    void Awake() override;
    void AskForNotificationRequest();
};
