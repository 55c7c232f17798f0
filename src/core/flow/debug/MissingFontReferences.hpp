#pragma once
// Holds texts that developers' checks found without a font, and the font to give them; never acts.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

class MissingFontReferences : public engine::Component {
    SKY_COMPONENT(MissingFontReferences, engine::Component)
public:
    std::vector<engine::Ref<engine::GameObject>> missingReferencesGameObjects;
    std::string fontToAssign;
};
