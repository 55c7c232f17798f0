/*
 * Copies the component's colours, direction and offset onto the gradient effect of the same
 * object, on enable and again every frame, so a field changed at run time reaches the next
 * drawing. Disabling switches the effect off but leaves it attached.
 */
#include "missions/TextGradient.hpp"

#include "engine/GameObject.hpp"
#include "engine/ui/TextColorGradient.hpp"

SKY_DEFINE_COMPONENT(TextGradient) {
    r.Field("GradientType", &TextGradient::GradientType);
    r.Field("Offset", &TextGradient::Offset);
    r.Field("StartColor", &TextGradient::StartColor);
    r.Field("EndColor", &TextGradient::EndColor);
}

void TextGradient::Apply() {
    auto* effect = gameObject()->GetComponent<engine::TextColorGradient>();
    // Added on first use; later calls find the same effect, so the per-frame call does not stack
    // up new ones.
    if (!effect) effect = gameObject()->AddComponent<engine::TextColorGradient>();
    effect->SetEnabled(true);
    effect->topColor = StartColor;
    effect->bottomColor = EndColor;
    effect->horizontal = GradientType == Type::Horizontal;
    effect->offset = Offset;
}

void TextGradient::OnEnable() { Apply(); }

// Designers and code may change the fields at any time; the text is drawn after this.
void TextGradient::LateUpdate() { Apply(); }

void TextGradient::OnDisable() {
    if (auto* effect = gameObject()->GetComponent<engine::TextColorGradient>()) effect->SetEnabled(false);
}
