#include "core/flow/debug/MissingReferencesGameObjectsContainer.hpp"

#include "engine/GameObject.hpp"

SKY_DEFINE_COMPONENT(MissingReferencesGameObjectsContainer) {
    r.Field("missingReferencesGameObjects", &MissingReferencesGameObjectsContainer::missingReferencesGameObjects);
}
