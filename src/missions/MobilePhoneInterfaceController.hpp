#pragma once
// The in-game phone. For now it holds its panels and opens one at a time, which the
// mission call needs; the rest of its behaviour comes with the phone.
#include "core/Singleton.hpp"

enum class MobileInterfacePanelType {
    AppsDrawer = 0,
    ContactsList = 1,
    PhoneKeyPad = 2,
    CallingPanel = 3,
    SettingsPanel = 4,
    MessagesListPanel = 5,
    IndividualTextMessagePanel = 6,
    IncomingCall = 7,
    CallInProcess = 8,
};

class MobilePhoneInterfaceController : public Singleton<MobilePhoneInterfaceController> {
    SKY_COMPONENT(MobilePhoneInterfaceController, Singleton<MobilePhoneInterfaceController>)
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    // The phone's body.
    GameObjectRef mobileMainPanel;
    GameObjectRef AppsDrawer, ContactListPanel, PhoneKeyPadPanel, CallingPanel, MessagesListPanel,
        IncomingCallPanel, CallInProcessPanel;
    MobileInterfacePanelType panelTypeToOpen = MobileInterfacePanelType::AppsDrawer;

    // Hides every panel, then shows the one asked for (the settings panel shows nothing;
    // the message viewer comes with the messages).
    void OpenPanel(MobileInterfacePanelType panel);

    // The phone in the player's hand opens and closes its interface; the behaviour comes
    // with the phone.
    virtual void TakeMobileOutOfPocket() {}
    virtual void PutMobileBackInPocket() {}
};
