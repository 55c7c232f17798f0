#pragma once
// Starts the progression-analytics service. A phone that asks the player's leave to track first
// would start it in each of the four answers; this desktop build has no such question, so the
// service starts at once.
#include "engine/Component.hpp"
#include "engine/Reflect.hpp"

class IDFAConsentStatusController : public engine::Component {
    SKY_COMPONENT(IDFAConsentStatusController, engine::Component)
public:
    void Start() override;
};
