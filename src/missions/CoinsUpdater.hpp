#pragma once
// A coin counter of the HUD: left text + the wallet's coins + right text, refreshed on every
// change of the wallet while it is shown.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"

#include <string>

namespace engine {
class Text;
}
class Data_Container;

class CoinsUpdater : public engine::Component {
    SKY_COMPONENT(CoinsUpdater, engine::Component)
public:
    engine::Ref<engine::Text> coinsText;
    // The second text element (a rich one in the scene's style); either may be unset.
    engine::Ref<engine::Text> coinsRichText;
    std::string rightExtensionText, leftExtensionText;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateCoins();

private:
    engine::Ref<Data_Container> listened_;
};
