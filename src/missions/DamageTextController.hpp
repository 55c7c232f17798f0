#pragma once
// The HUD's pool of floating texts that come up over world positions (damage numbers,
// pickups, healing). The pool never grows: with every text busy a new one is dropped.
#include "core/base/Singleton.hpp"
#include "engine/Math.hpp"

#include <string>
#include <vector>

class DamageTextSingle;
namespace engine {
class RectTransform;
}

class DamageTextController : public Singleton<DamageTextController> {
    SKY_COMPONENT(DamageTextController, Singleton<DamageTextController>)
public:
    std::vector<engine::Ref<DamageTextSingle>> damagedTexts;
    engine::Ref<engine::RectTransform> canvasRectTransform;

    // The first free text of the pool shows `text` in `color` over `position`; false when
    // every text is busy (nothing shown).
    bool ShowFloatingText(const std::string& text, const engine::Vector3& position, const engine::Color& color);
    // In opaque white at the transform's position.
    void ShowDamageText(const std::string& text, engine::Transform* at);

    // Anchored position on a canvas of size (width, height) for a viewport point (0..1).
    static engine::Vector2 CanvasPosition(const engine::Vector3& viewport, float width, float height);
};
