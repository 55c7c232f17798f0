/*
 * Registers the scene-wide references and lists of GameObjectsContainer with reflection and keeps
 * the player registry that others fall back on. PlayerCharacterScriptsContainer stores itself here
 * when it is found or enabled, and reads the value back when it has no live instance of its own.
 */
#include "core/base/GameObjectsContainer.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/flow/SceneLoader.hpp"
#include "engine/render/Volume.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"
#include "missions/PauseMenuController.hpp"
#include "population/CreateAI.hpp"
#include "population/NPCTracerCollisionController.hpp"
#include "weapons/RaycastFireController.hpp"
#include "weapons/WeaponPricesContainer_SO.hpp"

// Registers the two player references apart from the others; the component's registration below
// calls it last.
void ReflectGameObjectsContainerPrivate(engine::Reflector<GameObjectsContainer>& r) {
    r.Field("currentPlayer", &GameObjectsContainer::currentPlayer);
    r.Field("_permanentPlayerCharacterScriptsContainer",
            &GameObjectsContainer::_permanentPlayerCharacterScriptsContainer);
}

SKY_DEFINE_COMPONENT(GameObjectsContainer) {
    using G = GameObjectsContainer;
    // The singleton base adds its own part before the fields of this class.
    Singleton<G>::ReflectSingleton(r);
    r.Field("genericLevelsPrefabString", &G::genericLevelsPrefabString);
    r.Field("levelsPrefabsNameStrings", &G::levelsPrefabsNameStrings);
    r.Field("playersListInScene", &G::playersListInScene);
    r.Field("pickableWeaponsWithPointsList", &G::pickableWeaponsWithPointsList);
    r.Field("groundPngForMap", &G::groundPngForMap);
    r.Field("createAIScriptReference", &G::createAIScriptReference);
    r.Field("raycastFireController", &G::raycastFireController);
    r.Field("npcTracerCollisionController", &G::npcTracerCollisionController);
    r.Field("mobilePhoneInterfaceController", &G::mobilePhoneInterfaceController);
    r.Field("sceneLoader", &G::sceneLoader);
    r.Field("pauseMenuController", &G::pauseMenuController);
    r.Field("postProcessingList", &G::postProcessingList);
    r.Field("levelsVocalSoundList", &G::levelsVocalSoundList);
    r.Field("levelsData", &G::levelsData);
    r.Field("weaponPricesContainer_SO", &G::weaponPricesContainer_SO);
    ReflectGameObjectsContainerPrivate(r);
}

void GameObjectsContainer::SetPermanentPlayerCharacterScriptsContainer(PlayerCharacterScriptsContainer* registry) {
    // Null is ignored, so this call can replace the remembered player but not clear it.
    // PlayerCharacterScriptsContainer::Instance therefore keeps its fallback.
    if (registry) _permanentPlayerCharacterScriptsContainer = registry;
}
