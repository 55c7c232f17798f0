#pragma once
// Base of the pointer-driven controls: interactable flag, colour states and the tint they give
// their target graphic. Interactable only when the flag, the object and every canvas group allow.
#include "engine/Component.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiTypes.hpp"

#include <vector>

namespace engine {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    SKY_COMPONENT(Selectable, Component)
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // a Graphic on the same object when unset

    Selectable();
    ~Selectable() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsInteractable() const;
    void SetInteractable(bool value);
    SelectionState currentSelectionState() const;
    // The tint of the current state (colour multiplier applied).
    Color CurrentColor() const;
    // Puts the state's tint on the target graphic.
    void ApplyTint();
    // The enabled selectables on active objects, which the frame re-tints.
    static const std::vector<Selectable*>& Enabled();
    bool IsPressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

protected:
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace engine
