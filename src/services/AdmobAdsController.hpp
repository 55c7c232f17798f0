#pragma once
// The direct ad network's wrapper.
// Declared so that readouts can name it; its behaviour comes with its subsystem.
#include "engine/Reflect.hpp"

#include <optional>

class AdmobAdsController : public engine::Component {
    SKY_COMPONENT(AdmobAdsController, engine::Component)
public:
    // No value until the SDK is started, false while it starts, true once it is initialised.
    static inline std::optional<bool> isAdmobInitialized;
};
