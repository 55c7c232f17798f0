/*
 * Puts the wallet's coin total, between two fixed strings, into up to two text elements. OnEnable
 * draws once and then subscribes to the wallet's change event, OnDisable drops that subscription,
 * and UpdateCoins does the drawing in both cases.
 */
#include "missions/CoinsUpdater.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/ui/Text.hpp"

SKY_DEFINE_COMPONENT(CoinsUpdater) {
    r.Field("coinsText", &CoinsUpdater::coinsText);
    r.Field("coinsRichText", &CoinsUpdater::coinsRichText);
    r.Field("rightExtensionText", &CoinsUpdater::rightExtensionText);
    r.Field("leftExtensionText", &CoinsUpdater::leftExtensionText);
    r.Method("UpdateCoins", &CoinsUpdater::UpdateCoins);
}

void CoinsUpdater::Awake() {
    // Unset texts are the first and second text among the children.
    std::vector<engine::Text*> texts = gameObject()->GetComponentsInChildren<engine::Text>(true);
    // The index moves on when coinsText takes a text, so two unset fields get texts 0 and 1. If
    // coinsText was already set to text 0, the rich field stays unset.
    size_t next = 0;
    if (!coinsText && next < texts.size()) coinsText = texts[next++];
    if (!coinsRichText && next < texts.size() && texts[next] != coinsText.get()) coinsRichText = texts[next];
}

void CoinsUpdater::OnEnable() {
    UpdateCoins();
    if (Data_Container* wallet = Data_Container::Instance()) {
        // Kept so that OnDisable unsubscribes from this same wallet, whatever Instance() returns
        // by then.
        listened_ = wallet;
        wallet->onCoinsUpdate.AddListener([this] { UpdateCoins(); }, this);
    }
}

void CoinsUpdater::OnDisable() {
    if (Data_Container* wallet = listened_.get()) wallet->onCoinsUpdate.RemoveListeners(this);
    listened_ = nullptr;
}

void CoinsUpdater::UpdateCoins() {
    Data_Container* wallet = Data_Container::Instance();
    if (!wallet) return;
    const std::string shown = leftExtensionText + std::to_string(wallet->Coins()) + rightExtensionText;
    for (engine::Text* text : {coinsText.get(), coinsRichText.get()})
        if (text) text->SetText(shown);
}
