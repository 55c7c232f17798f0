/*
 * Runs the in-game phone: taking it out and putting it away, moving between its panels, dialling
 * numbers and answering or ending calls. OpenPanel shows one panel at a time and records it in
 * panelTypeToOpen, which the dialling coroutines also keep up to date when they switch panels
 * themselves. Call checks the dialled text and starts a coroutine that plays the dialling through
 * to its result. Accepting, rejecting and hanging up first shrink the panel, then change panels
 * and raise a signal for the rest of the game.
 */
#include "missions/MobilePhoneInterfaceController.hpp"

#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/save/PlayerPrefsHandler.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/tween/Tween.hpp"
#include "missions/PhoneData.hpp"
#include "missions/TextMessageHandler.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "services/ShowAdsController.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "core/base/AmbrelDebugExtensions.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <charconv>
#include <exception>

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
    r.Field("IndividualTextMessageViewer", &M::IndividualTextMessageViewer);
    r.Field("panelTypeToOpen", &M::panelTypeToOpen);
    r.Field("dialingText_DialUpPanel", &M::dialingText_DialUpPanel);
    r.Field("dialingText_DialingPanel", &M::dialingText_DialingPanel);
    r.Field("callTimeText", &M::callTimeText);
    r.Field("airplaneModeEnabledText", &M::airplaneModeEnabledText);
    r.Field("airplaneModeDisabledText", &M::airplaneModeDisabledText);
    r.Field("maxNumbersToDial", &M::maxNumbersToDial);
    r.Field("lastTimeCalled", &M::lastTimeCalled);
    r.Method("OpenPanel", &M::OpenPanel);
    r.Method("TakeMobileOutOfPocket", &M::TakeMobileOutOfPocket);
    r.Method("PutMobileBackInPocket", &M::PutMobileBackInPocket);
    r.Method("UpdateAirPlaneModeUI", &M::UpdateAirPlaneModeUI);
    r.Method("OpenContactsListMenu", &M::OpenContactsListMenu);
    r.Method("OpenPhoneKeypadMenu", &M::OpenPhoneKeypadMenu);
    r.Method("OpenTextMessages", &M::OpenTextMessages);
    r.Method("Back", &M::Back);
    r.Method("ButtonPressed", &M::ButtonPressed);
    r.Method("ClearOneDigit", &M::ClearOneDigit);
    r.Method("ResetCallerText", &M::ResetCallerText);
    r.Method("Call", &M::Call);
    r.Method("CloseCallingPanel", &M::CloseCallingPanel);
    r.Method("AcceptCall", &M::AcceptCall);
    r.Method("DisconnectCall", &M::DisconnectCall);
    r.Method("RejectCall", &M::RejectCall);
    r.Method("EnableAirPlaneMode", &M::EnableAirPlaneMode);
    r.Method("DisableAirPlaneMode", &M::DisableAirPlaneMode);
}

namespace {
// Its constructor registers the enum's names during static initialisation; the constant below
// exists to run it.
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

// Hides the panels first and then shows the one asked for, so two are not left on together.
void MobilePhoneInterfaceController::OpenPanel(MobileInterfacePanelType panel) {
    panelTypeToOpen = panel;
    GameObjectRef* panels[] = {&AppsDrawer,        &ContactListPanel,  &PhoneKeyPadPanel,  &CallingPanel,
                               &MessagesListPanel, &IncomingCallPanel, &CallInProcessPanel};
    for (GameObjectRef* p : panels)
        if (engine::GameObject* go = p->get()) go->SetActive(false);
    // The message viewer is held as a component rather than an object, so it is handled apart from
    // the list. It goes off and on again even if it was already showing.
    if (TextMessageHandler* viewer = IndividualTextMessageViewer.get()) viewer->gameObject()->SetActive(false);
    if (panel == MobileInterfacePanelType::IndividualTextMessagePanel)
        if (TextMessageHandler* viewer = IndividualTextMessageViewer.get()) viewer->gameObject()->SetActive(true);
    GameObjectRef* shown = nullptr;
    switch (panel) {
        case MobileInterfacePanelType::AppsDrawer: shown = &AppsDrawer; break;
        case MobileInterfacePanelType::ContactsList: shown = &ContactListPanel; break;
        case MobileInterfacePanelType::PhoneKeyPad: shown = &PhoneKeyPadPanel; break;
        case MobileInterfacePanelType::CallingPanel: shown = &CallingPanel; break;
        case MobileInterfacePanelType::MessagesListPanel: shown = &MessagesListPanel; break;
        case MobileInterfacePanelType::IncomingCall: shown = &IncomingCallPanel; break;
        case MobileInterfacePanelType::CallInProcess: shown = &CallInProcessPanel; break;
        // The message viewer was dealt with above. SettingsPanel has no object here, so asking for
        // it leaves the panels hidden.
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

// Undoes a shrink that is under way or was cut short. The flag says that mainPanelScale_ holds a
// saved scale; without it the panel is left alone, so calling this twice is harmless.
void MobilePhoneInterfaceController::RestoreMainPanel() {
    if (!shrinking_) return;
    shrinking_ = false;
    if (engine::GameObject* panel = mobileMainPanel.get()) panel->transform()->SetLocalScale(mainPanelScale_);
}

void MobilePhoneInterfaceController::TakeMobileOutOfPocket() {
    // Taken out again while it still shrinks: the phone comes back whole.
    if (pocketRoutine_.IsRunning()) StopCoroutine(pocketRoutine_);
    // Comes after the routine is stopped, which would otherwise go on writing smaller scales.
    RestoreMainPanel();
    if (engine::GameObject* phone = PhoneInterface())
        phone->SetActive(true);
    else
        engine::Log::WarningOnce("phone-no-interface", "the HUD registry names no mobilePhoneInterface; the phone stays hidden");
    // The dial line starts empty each time the phone comes out.
    ResetCallerText();
    OpenPanel(MobileInterfacePanelType::AppsDrawer);
    engine::Report::Game()["phone"] = "out";
}

void MobilePhoneInterfaceController::PutMobileBackInPocket() {
    if (pocketRoutine_.IsRunning()) StopCoroutine(pocketRoutine_);
    // Must come before the new shrink, which saves the panel's scale as full size. If the phone
    // were at half size from an interrupted shrink, half would be saved and the phone would come
    // back small.
    RestoreMainPanel();
    pocketRoutine_ = StartCoroutine(ShrinkIntoPocket());
}

engine::Routine MobilePhoneInterfaceController::ShrinkIntoPocket() {
    if (engine::GameObject* panel = mobileMainPanel.get()) {
        mainPanelScale_ = panel->transform()->localScale();
        shrinking_ = true;
        // Unscaled time lets the phone go away even while game time is stopped. Half way through
        // kPocketTime the scale is half, and the max stops it at 0 when the last frame overshoots.
        for (float t = 0.f; t < kPocketTime;) {
            co_await engine::NextFrame();
            t += engine::Time::unscaledDeltaTime();
            // Fetched again after each wait, because the panel may have been destroyed meanwhile.
            if (engine::GameObject* p = mobileMainPanel.get())
                p->transform()->SetLocalScale(mainPanelScale_ * std::max(0.f, 1.f - t / kPocketTime));
        }
    } else {
        // With no panel to shrink the phone still takes the same time to go away.
        co_await engine::WaitForSecondsRealtime(kPocketTime);
    }
    // Hidden before the scale is restored, or the phone would flash up at full size.
    if (engine::GameObject* phone = PhoneInterface()) phone->SetActive(false);
    // Full size again behind the hidden interface, ready for the next time it comes out.
    RestoreMainPanel();
    engine::Report::Game()["phone"] = "pocket";
}

// Asks for the mode through a signal that fills in the flag. If nobody answers it stays false, and
// the phone shows the mode as off.
void MobilePhoneInterfaceController::UpdateAirPlaneModeUI() {
    bool airplane = false;
    GameSignals::AirplaneModeAsked().Invoke(airplane);
    if (engine::GameObject* on = airplaneModeEnabledText.get()) on->SetActive(airplane);
    if (engine::GameObject* off = airplaneModeDisabledText.get()) off->SetActive(!airplane);
}

// ---------------------------------------------------------------- apps drawer, inbox, back

bool MobilePhoneInterfaceController::Showing(const GameObjectRef& panel) const {
    engine::GameObject* go = panel.get();
    // Looks at the whole hierarchy: a panel that is on under a hidden parent is not showing.
    return go && go->activeInHierarchy();
}

void MobilePhoneInterfaceController::ShowIndividualTextMessage(const TextMessage* message) {
    // Set before the panel opens, so the viewer already has its message when it is switched on.
    if (TextMessageHandler* viewer = IndividualTextMessageViewer.get()) viewer->shownMessage = message;
    OpenPanel(MobileInterfacePanelType::IndividualTextMessagePanel);
    if (message) engine::Report::Note("phone message opened", {{"id", message->messageId}, {"name", message->messageName}});
}

// Goes by what is visible, not by panelTypeToOpen. A message leads back to the message list and
// the key pad to the contacts; both lists lead to the apps drawer, and from there the player's
// phone button action takes over. During dialling or a call none of these show, so Back does
// nothing.
void MobilePhoneInterfaceController::Back() {
    TextMessageHandler* viewer = IndividualTextMessageViewer.get();
    if (viewer && viewer->gameObject()->activeInHierarchy()) {
        OpenPanel(MobileInterfacePanelType::MessagesListPanel);
    } else if (Showing(MessagesListPanel)) {
        OpenPanel(MobileInterfacePanelType::AppsDrawer);
    } else if (Showing(PhoneKeyPadPanel)) {
        OpenPanel(MobileInterfacePanelType::ContactsList);
    } else if (Showing(ContactListPanel)) {
        OpenPanel(MobileInterfacePanelType::AppsDrawer);
    } else if (Showing(AppsDrawer)) {
        PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
        if (PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr) mode->MobileButtonAction();
    }
}

// ---------------------------------------------------------------- dial pad

void MobilePhoneInterfaceController::NoteDialLine() const {
    engine::Report::Note("phone dial line", {{"text", dialingText_DialUpPanel ? dialingText_DialUpPanel->text : ""}});
}

void MobilePhoneInterfaceController::ResetCallerText() {
    if (engine::Text* text = dialingText_DialUpPanel.get()) text->SetText("");
}

void MobilePhoneInterfaceController::ButtonPressed(const std::string& key) {
    engine::Text* text = dialingText_DialUpPanel.get();
    if (!text) return;
    // Keys past the longest number are ignored.
    if (static_cast<int>(text->text.size()) >= maxNumbersToDial) return;
    // The length is checked before the key is added: with a limit of 8 the eighth key is taken and
    // the ninth ignored.
    text->SetText(text->text + key);
    NoteDialLine();
}

void MobilePhoneInterfaceController::ClearOneDigit() {
    engine::Text* text = dialingText_DialUpPanel.get();
    if (!text || text->text.empty()) return;
    std::string t = text->text;
    // pop_back needs a non-empty string, which the check above ensures.
    t.pop_back();
    text->SetText(t);
    NoteDialLine();
}

// Tests the number's length, not its value. Leading zeros are already lost: 0012345 arrives as
// 12345 and passes with five digits, while 0001 arrives as 1 and fails.
bool MobilePhoneInterfaceController::CheckCheatCodeStatus(int64_t number) {
    const size_t digits = std::to_string(number).size();
    return digits >= 4 && digits <= 8;
}

void MobilePhoneInterfaceController::Call() {
    CheckForDialedNumber(dialingText_DialUpPanel ? dialingText_DialUpPanel->text : std::string());
    // Starts the lock-out that CloseCallingPanel checks, so a press right after dialling does not
    // hang up.
    lastTimeCalled = engine::Time::time();
    GameStateController* state = GameStateController::Instance();
    // Ads start from this level. Without a state controller level 1 is taken.
    const int firstOpenLevel = state ? state->cutSceneLevelsToAutoStart : 1;
    if (PlayerPrefsHandler::CurrentLevel() >= firstOpenLevel)
        if (ShowAdsController* ads = ShowAdsController::Instance()) ads->ShowInterstitialAd(true, false);
}

// Turns the dialled text into a status line and starts the dialling. Texts with * or # are turned
// down before parsing, so they do not log a parse error.
void MobilePhoneInterfaceController::CheckForDialedNumber(const std::string& dialled) {
    std::string result;
    if (dialled.find_first_of("*#") != std::string::npos) {
        result = "Enter Valid Number...";
    } else {
        int64_t number = 0;
        const char* first = dialled.data();
        const char* last = first + dialled.size();
        auto [end, error] = std::from_chars(first, last, number);
        // from_chars stops at the first character that does not fit and reports no error for it,
        // so the end is compared too: "123a" parses as 123 but is refused here.
        if (dialled.empty() || error != std::errc() || end != last) {
            const char* why = dialled.empty()                        ? "the text is empty"
                              : error == std::errc::result_out_of_range ? "the number is too long"
                                                                        : "the text is not a number";
            AmbrelDebugExtensions::LogError(std::string("Error In Parsing String = ") + why);
            // Clears digits parsed ahead of the bad character. Otherwise "12345x" would leave
            // 12345 and pass the length check; 0 has one digit and fails it.
            number = 0;
        }
        if (CheckCheatCodeStatus(number)) {
            // The status reflects the length alone. Listeners to the signal decide what the number
            // does.
            result = "Cheat Processing...";
            GameSignals::CheatCodeDialled().Invoke(number);
        } else {
            result = "No Cheat Aailable";
        }
    }
    engine::Report::Note("phone dialled", {{"number", dialled}, {"result", result}});
    // An earlier dialling or hang-up must stop first, or two coroutines would write to the same
    // text and panels.
    StopCoroutine(callingCoroutine);
    callingCoroutine = StartCoroutine(CallCoroutine(result));
}

// With note false the text changes without a report, which keeps the 60 steps of the dots out of
// it.
void MobilePhoneInterfaceController::SetDialStatus(const std::string& status, bool note) {
    if (engine::Text* text = dialingText_DialingPanel.get()) text->SetText(status);
    if (note) engine::Report::Note("phone status", {{"text", status}, {"time", engine::Time::time()}});
}

// The text is taken by value because the coroutine outlives the caller's string.
engine::Routine MobilePhoneInterfaceController::CallCoroutine(std::string resultText) {
    if (engine::GameObject* pad = PhoneKeyPadPanel.get()) pad->SetActive(false);
    if (engine::GameObject* dialling = CallingPanel.get()) dialling->SetActive(true);
    // The panels were switched directly, not through OpenPanel, so the record is set by hand.
    panelTypeToOpen = MobileInterfacePanelType::CallingPanel;
    SetDialStatus("Dialing...");
    for (int step = 0; step < 60; ++step) {
        // The wait is three times the last frame's length, so the duration depends on the frame
        // rate: at 60 frames a second each step is about 0.05 s and the 60 steps take about 3 s.
        co_await engine::WaitForSeconds(3.f * engine::Time::deltaTime());
        // Cycles from one to four dots: step 0 gives one, step 3 four and step 4 one again.
        SetDialStatus("Dialing" + std::string(static_cast<size_t>(step % 4 + 1), '.'), false);
    }
    SetDialStatus(resultText);
    co_await engine::WaitForSeconds(2.f);
    SetDialStatus("Call Ended.");
    co_await engine::WaitForSeconds(1.f);
    if (engine::GameObject* dialling = CallingPanel.get()) dialling->SetActive(false);
    if (engine::GameObject* pad = PhoneKeyPadPanel.get()) pad->SetActive(true);
    panelTypeToOpen = MobileInterfacePanelType::PhoneKeyPad;
}

void MobilePhoneInterfaceController::CloseCallingPanel() {
    const float now = engine::Time::time();
    // Counts from the last Call or the last accepted hang-up, so repeated presses do not restart
    // the closing.
    if (now - lastTimeCalled < kHangUpLockOut) return;
    lastTimeCalled = now;
    // Without this the dialling would overwrite the status and switch the panels again later.
    StopCoroutine(callingCoroutine);
    SetDialStatus("Call Ended.");
    // Kept in the same handle, so a new Call also stops a hang-up still waiting to close.
    callingCoroutine = StartCoroutine(HangUpDialling());
}

engine::Routine MobilePhoneInterfaceController::HangUpDialling() {
    co_await engine::WaitForSecondsRealtime(1.5f);
    if (engine::GameObject* dialling = CallingPanel.get()) dialling->SetActive(false);
    if (engine::GameObject* pad = PhoneKeyPadPanel.get()) pad->SetActive(true);
    panelTypeToOpen = MobileInterfacePanelType::PhoneKeyPad;
}

// ---------------------------------------------------------------- calls

void MobilePhoneInterfaceController::ScaleOutThen(GameObjectRef& panel, std::function<void()> then) {
    engine::GameObject* go = panel.get();
    if (!go) {
        // With no panel to animate the action still runs, at once, so the call is answered or
        // ended all the same.
        then();
        return;
    }
    engine::Transform* t = go->transform();
    // Saved before the tween starts, as the tween takes the scale down to zero.
    const engine::Vector3 scale = t->localScale();
    engine::Tweens::Scale(t, engine::Vector3(0.f), kPanelScaleOutTime)
        .SetEase(engine::Ease::Spring)
        .SetTarget(this)
        .OnComplete([ref = engine::Ref<engine::GameObject>(go), scale, then = std::move(then)] {
            // Whole again for the next time the panel shows.
            if (engine::GameObject* p = ref.get()) p->transform()->SetLocalScale(scale);
            // Runs even if the panel was destroyed during the tween; only restoring the scale
            // depends on it.
            then();
        });
}

void MobilePhoneInterfaceController::AcceptCall() {
    ScaleOutThen(IncomingCallPanel, [this] {
        // The panel changes before the signal is raised, so listeners find the call panel already
        // open.
        OpenPanel(MobileInterfacePanelType::CallInProcess);
        GameSignals::CallAcceptRequested().Invoke();
    });
}

namespace {
// A call that is over leaves the phone in the pocket, not over the controls of the game going on.
void PutAwayAfterCall() {
    GameStateController* state = GameStateController::Instance();
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    PlayerAdvanceController* mode = player ? player->playerAdvanceController.get() : nullptr;
    // Checks that the phone is in use, so one already put away is not acted on again.
    if (state && state->isUsingMobilePhone && mode) mode->MobileButtonAction();
}
}  // namespace

void MobilePhoneInterfaceController::DisconnectCall() {
    ScaleOutThen(CallInProcessPanel, [this] {
        OpenPanel(MobileInterfacePanelType::PhoneKeyPad);
        GameSignals::CallHangUpRequested().Invoke();
        // Last, after the panel change and the hang-up signal, so the call is over before the
        // phone goes away.
        PutAwayAfterCall();
    });
}

void MobilePhoneInterfaceController::RejectCall() {
    ScaleOutThen(IncomingCallPanel, [this] {
        OpenPanel(MobileInterfacePanelType::PhoneKeyPad);
        GameSignals::CallRejectRequested().Invoke();
        // The phone stays out, on its dial pad, until the player puts it away: it is seen while
        // it is out (and the map's panels wait for it), never hidden and still in the hand.
    });
}

void MobilePhoneInterfaceController::EnableAirPlaneMode() {
    // Set before the refresh, because UpdateAirPlaneModeUI asks for the mode back through a
    // signal.
    GameSignals::AirplaneModeSet().Invoke(true);
    UpdateAirPlaneModeUI();
    // A call still ringing is rejected when the mode goes on; one already accepted is left
    // running.
    if (panelTypeToOpen == MobileInterfacePanelType::IncomingCall) RejectCall();
}

void MobilePhoneInterfaceController::DisableAirPlaneMode() {
    GameSignals::AirplaneModeSet().Invoke(false);
    UpdateAirPlaneModeUI();
}
