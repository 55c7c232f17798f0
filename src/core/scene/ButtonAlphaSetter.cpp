/*
 * Gives one alpha threshold to a list of images at start; changing alphaValue later does not reach
 * them by itself.
 */
#include "core/scene/ButtonAlphaSetter.hpp"

#include "engine/GameObject.hpp"
#include "engine/ui/Image.hpp"

SKY_DEFINE_COMPONENT(ButtonAlphaSetter) {
    r.Field("theButton", &ButtonAlphaSetter::theButton);
    r.Field("alphaValue", &ButtonAlphaSetter::alphaValue);
}

void ButtonAlphaSetter::Start() {
    // A filled list is used as it stands, even if some of its references are empty.
    if (theButton.empty())
        for (engine::Image* i : gameObject()->GetComponentsInChildren<engine::Image>(true)) theButton.emplace_back(i);
    for (auto& image : theButton)
        if (image) image->alphaHitTestMinimumThreshold = alphaValue;
}
