#pragma once
// A colour gradient across a text: EndColor at the bottom (or left), StartColor at the top (or
// right), moved by Offset. It sets the engine's vertex-colour effect on the same object, which
// the window front end applies to the text's vertices as they are drawn.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

class TextGradient : public engine::Component {
    SKY_COMPONENT(TextGradient, engine::Component)
public:
    enum class Type : int32_t { Vertical = 0, Horizontal = 1 };
    Type GradientType = Type::Vertical;
    float Offset = 0.f;
    engine::Color StartColor{1.f, 1.f, 1.f, 1.f};
    engine::Color EndColor{0.f, 0.f, 0.f, 1.f};

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Apply();
};
