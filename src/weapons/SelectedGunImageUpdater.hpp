#pragma once
// An image that always shows the icon of the gun in hand (the fist with none).
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"

namespace engine {
class Image;
}

class SelectedGunImageUpdater : public engine::Component {
    SKY_COMPONENT(SelectedGunImageUpdater, engine::Component)
public:
    engine::Ref<engine::Image> imageToUpdate;

    void UpdateImage();
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::ListenerId listener_{};
    bool listening_ = false;
};
