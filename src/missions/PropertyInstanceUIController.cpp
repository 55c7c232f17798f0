/*
 * Drives the panels through which a player buys, collects from and sells a building. The building
 * is reached through the linked map point, and the coins and stamps are handled by
 * PropertyController; this code picks panels and fills texts. Enabling queues one fill on the main
 * thread, which then opens either the buying panel or the rent panels. The button methods move
 * between panels or switch the map point off to close them, while Update refreshes the growing
 * amounts every few seconds.
 */
#include "missions/PropertyInstanceUIController.hpp"

#include "core/save/Data_Container.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "missions/PropertyController.hpp"
#include "missions/PropertyMapPoint.hpp"

SKY_DEFINE_COMPONENT(PropertyInstanceUIController) {
    using P = PropertyInstanceUIController;
    r.Field("buyingPanel", &P::buyingPanel);
    r.Field("buyingConfirmationPanel", &P::buyingConfirmationPanel);
    r.Field("rentCollectionPanel", &P::rentCollectionPanel);
    r.Field("rentNotAvailablePanel", &P::rentNotAvailablePanel);
    r.Field("salePanel", &P::salePanel);
    r.Field("saleConfirmationPanel", &P::saleConfirmationPanel);
    r.Field("notEnoughCashPanel", &P::notEnoughCashPanel);
    r.Field("propertyNameText", &P::propertyNameText);
    r.Field("propertyDescriptionText", &P::propertyDescriptionText);
    r.Field("buyingPriceText", &P::buyingPriceText);
    r.Field("rentalPricePerDayText", &P::rentalPricePerDayText);
    r.Field("buyingPriceText_confirmationPanel", &P::buyingPriceText_confirmationPanel);
    r.Field("rentalPricePerDayText_confirmationPanel", &P::rentalPricePerDayText_confirmationPanel);
    r.Field("rentCollectionText", &P::rentCollectionText);
    r.Field("saleCollectionText", &P::saleCollectionText);
    r.Field("saleCollectionText_confirmationPanel", &P::saleCollectionText_confirmationPanel);
    r.Field("ratingPng", &P::ratingPng);
    r.Method("PurchaseProperty", &P::PurchaseProperty);
    r.Method("CancelPurchaseProperty", &P::CancelPurchaseProperty);
    r.Method("FinalConfirmationToPurchaseProperty", &P::FinalConfirmationToPurchaseProperty);
    r.Method("CancelFinalConfirmationToPurchaseProperty", &P::CancelFinalConfirmationToPurchaseProperty);
    r.Method("CollectRent", &P::CollectRent);
    r.Method("SalePropertyFromRentMenu", &P::SalePropertyFromRentMenu);
    r.Method("SaleProperty", &P::SaleProperty);
    r.Method("CancelSaleProperty", &P::CancelSaleProperty);
    r.Method("FinalConfirmationToSaleProperty", &P::FinalConfirmationToSaleProperty);
    r.Method("NotSaleNow", &P::NotSaleNow);
}

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->SetActive(on);
}
void Say(const engine::Ref<engine::Text>& t, const std::string& text) {
    if (engine::Text* x = t.get()) x->SetText(text);
}
std::string Dollars(long long v) { return "$" + std::to_string(v); }
}  // namespace

// Looked up anew at each use and null until the map point has linked itself, so callers have to
// test the result.
PropertyController* PropertyInstanceUIController::Building() const {
    PropertyMapPoint* point = propertyMapPoint.get();
    return point ? point->propertyController.get() : nullptr;
}

void PropertyInstanceUIController::Report(const char* what) const {
    PropertyController* b = Building();
    if (!b) return;
    engine::Json d = b->Detail();
    // The panel the player sees now.
    const std::pair<const engine::Ref<engine::GameObject>*, const char*> panels[] = {
        {&buyingPanel, "buy"}, {&buyingConfirmationPanel, "confirm buying"}, {&rentCollectionPanel, "rent due"},
        {&rentNotAvailablePanel, "no rent yet"}, {&salePanel, "sale"}, {&saleConfirmationPanel, "confirm sale"}};
    // A later match overwrites an earlier one, so the last active panel in the list is the one
    // named.
    for (const auto& [panel, name] : panels)
        if (panel->get() && (*panel)->activeSelf()) d["panel"] = name;
    // Tested last because this notice is shown over the buying confirmation, which stays active
    // beneath it.
    if (notEnoughCashPanel.get() && notEnoughCashPanel->activeSelf()) d["panel"] = "not enough coins";
    engine::Report::Note(what, d);
}

void PropertyInstanceUIController::OnEnable() {
    // After the links the indicator's creation sets. The indicator is made shown, hidden and shown
    // again within its first frame: one fill serves them all.
    if (postEnablePending_) return;
    postEnablePending_ = true;
    engine::Ref<PropertyInstanceUIController> self = this;
    // The task holds a Ref instead of a bare this, and does nothing if the Ref has become empty by
    // the time it runs.
    engine::MainThreadQueue::Enqueue([self] {
        if (PropertyInstanceUIController* p = self.get()) {
            // Cleared before the fill, so that an enable from here on queues a new one.
            p->postEnablePending_ = false;
            p->PostEnable();
        }
    });
}

// Texts are filled first, then all panels are hidden and one is opened, so old amounts are not
// shown with it. Without a linked building it returns early and leaves texts and panels untouched.
void PropertyInstanceUIController::PostEnable() {
    PropertyController* b = Building();
    if (!b) return;
    UpdateConstantValues();
    UpdateBuyingPanel();
    UpdateBuyingConfirmationPanel();
    UpdateRentCollectionPanel();
    UpdateSalePanel();
    UpdateSaleConfirmationPanel();
    // Every opening starts from the first panel: one left showing from an earlier visit (the
    // not-enough-cash notice above all, which no button hides) would cover it.
    for (const auto* panel : {&buyingPanel, &buyingConfirmationPanel, &rentCollectionPanel, &rentNotAvailablePanel, &salePanel,
                              &saleConfirmationPanel, &notEnoughCashPanel})
        Show(*panel, false);
    if (b->propertyCurrentStatus()) {
        SetRentRelatedPanels(true);
    } else {
        Show(buyingPanel, true);
    }
    // Comes last because the report names whichever panel is active at that moment.
    Report("building panels shown");
}

void PropertyInstanceUIController::UpdateConstantValues() {
    PropertyController* b = Building();
    if (!b) return;
    Say(propertyNameText, b->propertyName);
    // The rating grows with the time owned but is set only when the panels are filled, not by the
    // refresh in Update.
    if (engine::Image* i = ratingPng.get()) i->SetFillAmount(b->ratingFillerValue());
}

void PropertyInstanceUIController::UpdateBuyingPanel() {
    if (PropertyController* b = Building()) {
        Say(propertyDescriptionText, b->propertyDescription);
        Say(buyingPriceText, Dollars(b->priceBaseValue));
        Say(rentalPricePerDayText, Dollars(b->rentBasePrice));
    }
}

void PropertyInstanceUIController::UpdateBuyingConfirmationPanel() {
    if (PropertyController* b = Building()) {
        Say(buyingPriceText_confirmationPanel, Dollars(b->priceBaseValue));
        Say(rentalPricePerDayText_confirmationPanel, Dollars(b->rentBasePrice));
    }
}

void PropertyInstanceUIController::UpdateRentCollectionPanel() {
    if (PropertyController* b = Building()) Say(rentCollectionText, Dollars(b->currentRentValue()));
}

void PropertyInstanceUIController::UpdateSalePanel() {
    if (PropertyController* b = Building()) Say(saleCollectionText, Dollars(b->currentResaleValue()));
}

void PropertyInstanceUIController::UpdateSaleConfirmationPanel() {
    if (PropertyController* b = Building()) Say(saleCollectionText_confirmationPanel, Dollars(b->currentResaleValue()));
}

// Turning it on shows exactly one of the two panels, chosen by whether at least one whole coin is
// due; turning it off hides both. With a base of 900, or 0.25 coins a second, 3 seconds give 0.75,
// cut to 0, so no rent is offered yet; after 4 seconds one coin is due.
void PropertyInstanceUIController::SetRentRelatedPanels(bool on) {
    PropertyController* b = Building();
    const bool due = on && b && b->currentRentValue() > 0;
    Show(rentCollectionPanel, on && due);
    Show(rentNotAvailablePanel, on && !due);
}

void PropertyInstanceUIController::Update() {
    const float dt = engine::Time::deltaTime();
    // lastUpdateCalled holds the seconds left until the next refresh. It starts at 0, so the first
    // update refreshes at once; later, 0.01 left with a frame of 0.016 refreshes and sets it back
    // to 5. Only texts change here: a "no rent yet" panel stays until SetRentRelatedPanels runs
    // again.
    if (lastUpdateCalled <= dt) {
        lastUpdateCalled = 5.f;
        UpdateRentCollectionPanel();
        UpdateSalePanel();
        UpdateSaleConfirmationPanel();
    } else {
        lastUpdateCalled -= dt;
    }
}

void PropertyInstanceUIController::PurchaseProperty() {
    Show(buyingPanel, false);
    Show(buyingConfirmationPanel, true);
}

void PropertyInstanceUIController::CancelPurchaseProperty() {
    // Closing goes through the map point and not the panels; the next fill hides whatever was left
    // open.
    if (PropertyMapPoint* p = propertyMapPoint.get()) p->SwitchOff();
}

void PropertyInstanceUIController::FinalConfirmationToPurchaseProperty() {
    PropertyController* b = Building();
    Data_Container* wallet = Data_Container::Instance();
    if (!b || !wallet) return;
    // PurchaseProperty would refuse as well, but only returns false; testing here lets the notice
    // appear. The confirmation panel stays open under it.
    if (wallet->Coins() < b->priceBaseValue) {
        Show(notEnoughCashPanel, true);
        Report("building too dear");
        return;
    }
    // An already owned building is not charged again, yet the player still moves on to the rent
    // panels below.
    if (b->propertyCurrentStatus())
        engine::Log::Error("Already Purchased");
    else
        b->PurchaseProperty();
    Show(buyingPanel, false);
    Show(buyingConfirmationPanel, false);
    // Buying has just reset both stamps, so the amounts are refreshed now and do not wait for the
    // countdown in Update. Right after a purchase the rent is normally 0, and the "not available"
    // panel is the one shown.
    UpdateRentCollectionPanel();
    UpdateSalePanel();
    UpdateSaleConfirmationPanel();
    SetRentRelatedPanels(true);
}

void PropertyInstanceUIController::CancelFinalConfirmationToPurchaseProperty() {
    Show(buyingPanel, true);
    Show(buyingConfirmationPanel, false);
    Show(notEnoughCashPanel, false);  // going back answers the notice
}

void PropertyInstanceUIController::CollectRent() {
    engine::Log::Info("Rent Collected");  // news, not a fault: the error count stays for faults
    // The amount is worked out afresh at this moment, so it can be above the text, which may be up
    // to about 5 seconds old.
    if (PropertyController* b = Building()) b->CollectRent();
    if (PropertyMapPoint* p = propertyMapPoint.get()) p->SwitchOff();
}

// Leaves the rent panels for the sale offer. The resale text is brought up to date before its
// panel appears, and the report follows so that it names the sale panel.
void PropertyInstanceUIController::SalePropertyFromRentMenu() {
    SetRentRelatedPanels(false);
    UpdateSalePanel();
    Show(salePanel, true);
    Report("building sale offered");
}

// Only asks for confirmation; coins and ownership change in FinalConfirmationToSaleProperty.
void PropertyInstanceUIController::SaleProperty() {
    Show(salePanel, false);
    Show(saleConfirmationPanel, true);
}

void PropertyInstanceUIController::CancelSaleProperty() {
    Show(salePanel, false);
    // Checks the rent again, so the player may return to a rent panel other than the one he left.
    SetRentRelatedPanels(true);
}

// Goes back one step, from the confirmation to the sale offer, while CancelSaleProperty goes back
// to the rent panels.
void PropertyInstanceUIController::NotSaleNow() {
    Show(salePanel, true);
    Show(saleConfirmationPanel, false);
}

void PropertyInstanceUIController::FinalConfirmationToSaleProperty() {
    // SellProperty does nothing when the building is not owned, so a repeated press pays once. The
    // point is switched off either way.
    if (PropertyController* b = Building()) b->SellProperty();
    if (PropertyMapPoint* p = propertyMapPoint.get()) p->SwitchOff();
}
