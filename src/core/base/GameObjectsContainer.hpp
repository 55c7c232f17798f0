#pragma once
// The scene-wide registry: level template names, the current player, the player
// characters, the scene's shared controllers and data.
#include "core/base/CurrentPlayerStruct.hpp"
#include "core/base/LevelDetailsData.hpp"
#include "core/base/Singleton.hpp"

#include <string>
#include <vector>

namespace engine {
class Volume;
}
struct WeaponPricesContainer_SO;

class PlayerCharacterScriptsContainer;
class CreateAI;
class RaycastFireController;
class NPCTracerCollisionController;
class MobilePhoneInterfaceController;
class SceneLoader;
class PauseMenuController;

class GameObjectsContainer : public Singleton<GameObjectsContainer> {
    SKY_COMPONENT(GameObjectsContainer, Singleton<GameObjectsContainer>)
public:
    std::string genericLevelsPrefabString;
    // Mission level templates, indexed by level number.
    std::vector<std::string> levelsPrefabsNameStrings;
    std::vector<engine::Ref<PlayerCharacterScriptsContainer>> playersListInScene;
    // Weapon pickups one of which a dying fighter may drop.
    std::vector<engine::TemplateRef> pickableWeaponsWithPointsList;
    engine::Ref<engine::GameObject> groundPngForMap;
    engine::Ref<CreateAI> createAIScriptReference;
    engine::Ref<RaycastFireController> raycastFireController;
    engine::Ref<NPCTracerCollisionController> npcTracerCollisionController;
    engine::Ref<MobilePhoneInterfaceController> mobilePhoneInterfaceController;
    engine::Ref<SceneLoader> sceneLoader;
    engine::Ref<PauseMenuController> pauseMenuController;
    // One post-processing volume per setting index.
    std::vector<engine::Ref<engine::Volume>> postProcessingList;
    std::vector<engine::Ref<engine::GameObject>> levelsVocalSoundList;
    std::vector<LevelDetailsData> levelsData;
    engine::AssetRef<WeaponPricesContainer_SO> weaponPricesContainer_SO;

    CurrentPlayerStruct& CurrentPlayer() { return currentPlayer; }
    void SetCurrentPlayer(const CurrentPlayerStruct& value) { currentPlayer = value; }
    PlayerCharacterScriptsContainer* permanentPlayerCharacterScriptsContainer() const {
        return _permanentPlayerCharacterScriptsContainer.get();
    }
    // An empty value leaves the previous copy.
    void SetPermanentPlayerCharacterScriptsContainer(PlayerCharacterScriptsContainer* registry);

private:
    CurrentPlayerStruct currentPlayer;
    engine::Ref<PlayerCharacterScriptsContainer> _permanentPlayerCharacterScriptsContainer;
    friend void ReflectGameObjectsContainerPrivate(engine::Reflector<GameObjectsContainer>& r);
};
