#pragma once
// Its text shows the saved device memory in megabytes and in gigabytes.
#include "engine/Reflect.hpp"

namespace engine {
class Text;
}

class ShowRamToText : public engine::Component {
    SKY_COMPONENT(ShowRamToText, engine::Component)
public:
    engine::Ref<engine::Text> mP_Text;
    void Update() override;
};
