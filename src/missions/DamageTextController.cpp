/*
 * Shows short texts over points in the world by reusing the entries of damagedTexts.
 * ShowFloatingText takes the first free entry, gives it the text and colour, projects the world
 * position through the main camera onto the canvas and then activates the entry. From there
 * DamageTextSingle prints the value and later deactivates its own object, which makes the entry
 * free again.
 */
#include "missions/DamageTextController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "missions/DamageTextSingle.hpp"

SKY_DEFINE_COMPONENT(DamageTextController) {
    Singleton<DamageTextController>::ReflectSingleton(r);
    r.Field("damagedTexts", &DamageTextController::damagedTexts);
    r.Field("canvasRectTransform", &DamageTextController::canvasRectTransform);
}

// Viewport coordinates start at a corner while the result is measured from the canvas centre,
// hence the half-size shift: on a 1920 by 1080 canvas, (0.75, 0.5) gives (480, 0).
engine::Vector2 DamageTextController::CanvasPosition(const engine::Vector3& viewport, float width, float height) {
    return {viewport.x * width - width / 2.f, viewport.y * height - height / 2.f};
}

bool DamageTextController::ShowFloatingText(const std::string& text, const engine::Vector3& position,
                                            const engine::Color& color) {
    for (const engine::Ref<DamageTextSingle>& ref : damagedTexts) {
        DamageTextSingle* single = ref.get();
        if (!single || (single->gameObject()->activeSelf() && single->enabled())) continue;
        single->damageValue = text;
        if (engine::Text* label = single->Label()) label->color = color;
        if (engine::RectTransform* rect = single->GetComponent<engine::RectTransform>()) {
            engine::Camera* camera = engine::Camera::main();
            const engine::Rect canvas = canvasRectTransform ? canvasRectTransform->rect() : engine::Rect{};
            const engine::Vector3 viewport = camera ? camera->WorldToViewportPoint(position) : engine::Vector3(0.5f, 0.5f, 0.f);
            rect->anchoredPosition = CanvasPosition(viewport, canvas.width, canvas.height);
        }
        // Activation comes last because it runs the entry's OnEnable, which copies damageValue
        // into the label.
        single->gameObject()->SetActive(true);
        engine::Report::Note("floating text shown",
                             {{"text", text},
                              {"position", {position.x, position.y, position.z}},
                              {"color", {color.r, color.g, color.b, color.a}},
                              {"object", single->gameObject()->name}});
        return true;
    }
    return false;
}

void DamageTextController::ShowDamageText(const std::string& text, engine::Transform* at) {
    if (at) ShowFloatingText(text, at->position(), engine::Color::white());
}
