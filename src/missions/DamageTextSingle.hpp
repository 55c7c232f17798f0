#pragma once
// One floating text of the HUD's pool: shows its value when it comes up; the end of its rise
// animation (the clip event "DisableObjectEvent") puts it back in the pool.
#include "engine/Reflect.hpp"

#include <string>

namespace engine {
class Text;
}

class DamageTextSingle : public engine::Component {
    SKY_COMPONENT(DamageTextSingle, engine::Component)
public:
    std::string damageValue = "30";
    engine::Ref<engine::Text> textComponent;

    // The text element, found among the children when unset (also before the first wake-up:
    // pooled texts wait inactive).
    engine::Text* Label();

    void Awake() override;
    void OnEnable() override;
    void DisableObjectEvent();
};
