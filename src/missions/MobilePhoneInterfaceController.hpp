#pragma once
// The in-game phone: its panels, one open at a time, the interface taken out of the pocket
// and put back, and the airplane-mode line. Dialling, contacts and messages come with the
// phone's own screens.
#include "core/base/Singleton.hpp"

namespace engine {
class Text;
}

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
    // The number typed on the dial pad.
    engine::Ref<engine::Text> dialText;
    // The settings line that says whether airplane mode is on.
    GameObjectRef airPlaneModeEnabledText, airPlaneModeDisabledText;

    static constexpr float kPocketTime = 0.8f;

    // Hides every panel, then shows the one asked for (the settings panel shows nothing;
    // the message viewer comes with the messages).
    void OpenPanel(MobileInterfacePanelType panel);
    // The interface object (the HUD registry's mobilePhoneInterface) comes up with an empty
    // dial line and the apps drawer open.
    virtual void TakeMobileOutOfPocket();
    // The main panel shrinks to nothing over 0.8 s of real time, then the interface goes.
    virtual void PutMobileBackInPocket();
    // Shows the airplane-mode line that matches the call timer's flag.
    void UpdateAirPlaneModeUI();

private:
    engine::Routine ShrinkIntoPocket();
    void RestoreMainPanel();

    engine::RoutineHandle pocketRoutine_;
    engine::Vector3 mainPanelScale_{1, 1, 1};
    bool shrinking_ = false;
};
