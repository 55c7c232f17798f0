#include "missions/MobilePhoneInterfaceController.hpp"

#include "engine/GameObject.hpp"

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
    r.Method("OpenPanel", &M::OpenPanel);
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
