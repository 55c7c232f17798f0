#include "core/flow/debug/MissingFontReferences.hpp"

#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(MissingFontReferences) {
    r.Field("missingReferencesGameObjects", &MissingFontReferences::missingReferencesGameObjects);
    r.Field("fontToAssign", &MissingFontReferences::fontToAssign);
}
