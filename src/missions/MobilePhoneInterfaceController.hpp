#pragma once
// The in-game phone: its panels, one open at a time, the interface taken out of the pocket and
// put back, the incoming-call and in-call screens, the dial pad with its dialling screen and
// spawn codes, the contact list and the inbox, and the airplane-mode switch.
#include "core/base/Singleton.hpp"
#include "engine/Routine.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Text;
}
class TextMessageHandler;
struct TextMessage;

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
    engine::Ref<TextMessageHandler> IndividualTextMessageViewer;
    MobileInterfacePanelType panelTypeToOpen = MobileInterfacePanelType::AppsDrawer;
    // The number typed on the dial pad, and the dialling screen's status line.
    engine::Ref<engine::Text> dialingText_DialUpPanel;
    engine::Ref<engine::Text> dialingText_DialingPanel;
    // The in-call screen's timer writes its own label.
    engine::Ref<engine::Text> callTimeText;
    // The settings line that says whether airplane mode is on.
    GameObjectRef airplaneModeEnabledText, airplaneModeDisabledText;
    int maxNumbersToDial = 4;
    // Game seconds of the last dial or hang-up on the dialling screen.
    float lastTimeCalled = -1000.f;

    static constexpr float kPocketTime = 0.8f;
    static constexpr float kPanelScaleOutTime = 0.8f;
    // A hang-up on the dialling screen this soon after a dial is ignored.
    static constexpr float kHangUpLockOut = 6.f;

    // Hides every panel and the message viewer, then shows the one asked for (the settings
    // panel shows nothing).
    void OpenPanel(MobileInterfacePanelType panel);
    // The interface object (the HUD registry's mobilePhoneInterface) comes up with an empty
    // dial line and the apps drawer open.
    virtual void TakeMobileOutOfPocket();
    // The main panel shrinks to nothing over 0.8 s of real time, then the interface goes.
    virtual void PutMobileBackInPocket();
    // Shows the airplane-mode line that matches the call timer's flag.
    void UpdateAirPlaneModeUI();

    // Apps drawer and back.
    void OpenContactsListMenu() { OpenPanel(MobileInterfacePanelType::ContactsList); }
    void OpenPhoneKeypadMenu() { OpenPanel(MobileInterfacePanelType::PhoneKeyPad); }
    void OpenTextMessages() { OpenPanel(MobileInterfacePanelType::MessagesListPanel); }
    void ShowIndividualTextMessage(const TextMessage* message);
    void Back();

    // Dial pad.
    void ButtonPressed(const std::string& key);
    void ClearOneDigit();
    void ResetCallerText();
    void Call();
    static bool CheckCheatCodeStatus(int64_t number);
    void CheckForDialedNumber(const std::string& dialled);
    void CloseCallingPanel();

    // Calls: each scales its panel out over 0.8 s of game time first.
    void AcceptCall();
    void DisconnectCall();
    void RejectCall();
    void EnableAirPlaneMode();
    void DisableAirPlaneMode();

private:
    engine::Routine ShrinkIntoPocket();
    void RestoreMainPanel();
    engine::Routine CallCoroutine(std::string resultText);
    engine::Routine HangUpDialling();
    void SetDialStatus(const std::string& status, bool note = true);
    void ScaleOutThen(GameObjectRef& panel, std::function<void()> then);
    bool Showing(const GameObjectRef& panel) const;
    void NoteDialLine() const;

    engine::RoutineHandle pocketRoutine_;
    engine::RoutineHandle callingCoroutine;
    engine::Vector3 mainPanelScale_{1, 1, 1};
    bool shrinking_ = false;
};
