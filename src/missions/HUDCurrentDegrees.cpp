/*
 * Copies the canvas's compass heading into the text found at Awake, cutting the fraction toward
 * zero, so 359.9 shows as 359.
 */
#include "missions/HUDCurrentDegrees.hpp"

#include "engine/ui/Text.hpp"
#include "missions/QuorvexCanvas.hpp"

SKY_DEFINE_COMPONENT(HUDCurrentDegrees) {}

void HUDCurrentDegrees::Awake() { text_ = GetComponent<engine::Text>(); }

void HUDCurrentDegrees::Update() {
    engine::Text* text = text_.get();
    QuorvexCanvas* canvas = QuorvexCanvas::Instance();
    if (!text || !canvas) return;
    text->text = std::to_string(static_cast<int>(canvas->CompassBarCurrentDegrees));
}
