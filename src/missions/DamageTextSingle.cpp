/*
 * Holds the value of one pooled text and writes it to the label each time the component is
 * enabled, so damageValue must be set before activation.
 */
#include "missions/DamageTextSingle.hpp"

#include "engine/GameObject.hpp"
#include "engine/ui/Text.hpp"

SKY_DEFINE_COMPONENT(DamageTextSingle) {
    r.Field("damageValue", &DamageTextSingle::damageValue);
    r.Field("textComponent", &DamageTextSingle::textComponent);
    r.Method("DisableObjectEvent", &DamageTextSingle::DisableObjectEvent);
}

engine::Text* DamageTextSingle::Label() {
    // The label is cached once found, so later calls skip the search.
    if (!textComponent) textComponent = GetComponentInChildren<engine::Text>(true);
    return textComponent.get();
}

void DamageTextSingle::Awake() { Label(); }

void DamageTextSingle::OnEnable() {
    if (engine::Text* text = Label()) text->SetText(damageValue);
}

void DamageTextSingle::DisableObjectEvent() { gameObject()->SetActive(false); }
