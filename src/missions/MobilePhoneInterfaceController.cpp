#include "missions/MobilePhoneInterfaceController.hpp"

#include "core/base/GameSignals.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(MobilePhoneInterfaceController) {
    using M = MobilePhoneInterfaceController;
    Singleton<M>::ReflectSingleton(r);
    r.Field("mobileMainPanel", &M::mobileMainPanel);
    r.Field("AppsDrawer", &M::AppsDrawer);
    r.Field("ContactListPanel", &M::ContactListPanel);
    r.Field("PhoneKeyPadPanel", &M::PhoneKeyPadPanel);
    r.Field("CallingPanel", &M::CallingPanel);
    r.Field("MessagesListPanel", &M::MessagesListPanel);
    r.Field("IncomingCallPanel", &M::IncomingCallPanel);
    r.Field("CallInProcessPanel", &M::CallInProcessPanel);
    r.Field("panelTypeToOpen", &M::panelTypeToOpen);
    r.Field("dialText", &M::dialText);
    r.Field("airPlaneModeEnabledText", &M::airPlaneModeEnabledText);
    r.Field("airPlaneModeDisabledText", &M::airPlaneModeDisabledText);
    r.Method("OpenPanel", &M::OpenPanel);
    r.Method("TakeMobileOutOfPocket", &M::TakeMobileOutOfPocket);
    r.Method("PutMobileBackInPocket", &M::PutMobileBackInPocket);
    r.Method("UpdateAirPlaneModeUI", &M::UpdateAirPlaneModeUI);
}

namespace {
struct RegisterPanelTypes {
    RegisterPanelTypes() {
        using P = MobileInterfacePanelType;
        engine::RegisterEnum<P>({{"AppsDrawer", P::AppsDrawer},
                                 {"ContactsList", P::ContactsList},
                                 {"PhoneKeyPad", P::PhoneKeyPad},
                                 {"CallingPanel", P::CallingPanel},
                                 {"SettingsPanel", P::SettingsPanel},
                                 {"MessagesListPanel", P::MessagesListPanel},
                                 {"IndividualTextMessagePanel", P::IndividualTextMessagePanel},
                                 {"IncomingCall", P::IncomingCall},
                                 {"CallInProcess", P::CallInProcess}});
    }
};
const RegisterPanelTypes registerPanelTypes;
}  // namespace

void MobilePhoneInterfaceController::OpenPanel(MobileInterfacePanelType panel) {
    panelTypeToOpen = panel;
    GameObjectRef* panels[] = {&AppsDrawer,        &ContactListPanel,  &PhoneKeyPadPanel,  &CallingPanel,
                               &MessagesListPanel, &IncomingCallPanel, &CallInProcessPanel};
    for (GameObjectRef* p : panels)
        if (engine::GameObject* go = p->get()) go->SetActive(false);
    GameObjectRef* shown = nullptr;
    switch (panel) {
        case MobileInterfacePanelType::AppsDrawer: shown = &AppsDrawer; break;
        case MobileInterfacePanelType::ContactsList: shown = &ContactListPanel; break;
        case MobileInterfacePanelType::PhoneKeyPad: shown = &PhoneKeyPadPanel; break;
        case MobileInterfacePanelType::CallingPanel: shown = &CallingPanel; break;
        case MobileInterfacePanelType::MessagesListPanel: shown = &MessagesListPanel; break;
        case MobileInterfacePanelType::IncomingCall: shown = &IncomingCallPanel; break;
        case MobileInterfacePanelType::CallInProcess: shown = &CallInProcessPanel; break;
        default: break;
    }
    if (shown)
        if (engine::GameObject* go = shown->get()) go->SetActive(true);
}

namespace {
engine::GameObject* PhoneInterface() {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    return ui ? ui->mobilePhoneInterface.get() : nullptr;
}
}  // namespace

void MobilePhoneInterfaceController::RestoreMainPanel() {
    if (!shrinking_) return;
    shrinking_ = false;
    if (engine::GameObject* panel = mobileMainPanel.get()) panel->transform()->SetLocalScale(mainPanelScale_);
}

void MobilePhoneInterfaceController::TakeMobileOutOfPocket() {
    // Taken out again while it still shrinks: the phone comes back whole.
    if (pocketRoutine_.IsRunning()) StopCoroutine(pocketRoutine_);
    RestoreMainPanel();
    if (engine::GameObject* phone = PhoneInterface())
        phone->SetActive(true);
    else
        engine::Log::WarningOnce("phone-no-interface", "the HUD registry names no mobilePhoneInterface; the phone stays hidden");
    if (engine::Text* text = dialText.get()) text->SetText("");
    OpenPanel(MobileInterfacePanelType::AppsDrawer);
    engine::Report::Game()["phone"] = "out";
}

void MobilePhoneInterfaceController::PutMobileBackInPocket() {
    if (pocketRoutine_.IsRunning()) StopCoroutine(pocketRoutine_);
    RestoreMainPanel();
    pocketRoutine_ = StartCoroutine(ShrinkIntoPocket());
}

engine::Routine MobilePhoneInterfaceController::ShrinkIntoPocket() {
    if (engine::GameObject* panel = mobileMainPanel.get()) {
        mainPanelScale_ = panel->transform()->localScale();
        shrinking_ = true;
        for (float t = 0.f; t < kPocketTime;) {
            co_await engine::NextFrame();
            t += engine::Time::unscaledDeltaTime();
            if (engine::GameObject* p = mobileMainPanel.get())
                p->transform()->SetLocalScale(mainPanelScale_ * std::max(0.f, 1.f - t / kPocketTime));
        }
    } else {
        co_await engine::WaitForSecondsRealtime(kPocketTime);
    }
    if (engine::GameObject* phone = PhoneInterface()) phone->SetActive(false);
    // Full size again behind the hidden interface, ready for the next time it comes out.
    RestoreMainPanel();
    engine::Report::Game()["phone"] = "pocket";
}

void MobilePhoneInterfaceController::UpdateAirPlaneModeUI() {
    bool airplane = false;
    GameSignals::AirplaneModeAsked().Invoke(airplane);
    if (engine::GameObject* on = airPlaneModeEnabledText.get()) on->SetActive(airplane);
    if (engine::GameObject* off = airPlaneModeDisabledText.get()) off->SetActive(!airplane);
}
