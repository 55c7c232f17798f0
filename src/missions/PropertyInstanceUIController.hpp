/*
 * Declares the component that shows a building's panels and answers their buttons. It owns neither
 * the building nor the coins: it reaches the building through the map point, which sets that link
 * from outside. The button methods switch panels, and the Update methods with a longer name fill
 * texts.
 */
#pragma once
// The panels of a building, carried by its on-screen indicator: buy, confirm, collect rent,
// sell, confirm, and not enough cash.
#include "engine/Reflect.hpp"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class PropertyMapPoint;
class PropertyController;

class PropertyInstanceUIController : public engine::Component {
    SKY_COMPONENT(PropertyInstanceUIController, engine::Component)
public:
    // Set by PropertyMapPoint when its indicator is ready; until then the panels have no building
    // to show.
    engine::Ref<PropertyMapPoint> propertyMapPoint;
    engine::Ref<engine::GameObject> buyingPanel, buyingConfirmationPanel, rentCollectionPanel, rentNotAvailablePanel, salePanel,
        saleConfirmationPanel, notEnoughCashPanel;
    engine::Ref<engine::Text> propertyNameText, propertyDescriptionText, buyingPriceText, rentalPricePerDayText,
        buyingPriceText_confirmationPanel, rentalPricePerDayText_confirmationPanel, rentCollectionText, saleCollectionText,
        saleCollectionText_confirmationPanel;
    engine::Ref<engine::Image> ratingPng;
    // Despite its name, a countdown in seconds to the next refresh of the amounts.
    float lastUpdateCalled = 0.f;

    void OnEnable() override;
    void Update() override;

    void PurchaseProperty();
    void CancelPurchaseProperty();
    void FinalConfirmationToPurchaseProperty();
    void CancelFinalConfirmationToPurchaseProperty();
    void CollectRent();
    void SalePropertyFromRentMenu();
    void SaleProperty();
    void CancelSaleProperty();
    void FinalConfirmationToSaleProperty();
    void NotSaleNow();

    void PostEnable();
    void UpdateConstantValues();
    void UpdateBuyingPanel();
    void UpdateBuyingConfirmationPanel();
    void UpdateRentCollectionPanel();
    void UpdateSalePanel();
    void UpdateSaleConfirmationPanel();
    void SetRentRelatedPanels(bool on);

private:
    // True while a fill is queued, so that repeated enabling does not queue another.
    bool postEnablePending_ = false;
    PropertyController* Building() const;
    void Report(const char* what) const;
};
