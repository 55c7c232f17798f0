// The mission screens and hooks on small hand-built scenes: the dialogue box's typing and its
// close button, its callers; the phone's dial pad, dialling screen, back button, in-call timer
// and inbox; the out-of-bounds zone; the trigger zone's filters and counts; a cut-scene task's
// skip panel and a pick-up chain; the mission passenger's way points and getting out; root motion
// carried from an animated child to its parent.
#include "core/CoreTestSupport.hpp"

#include "core/base/GameSignals.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "core/scene/RootMotionControllerAnimatorMove.hpp"
#include "core/scene/RootMotionTransformController.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "missions/CallTimeUpdater.hpp"
#include "missions/LevelController.hpp"
#include "missions/MobileTutorialController.hpp"
#include "missions/MobilePhoneInterfaceController.hpp"
#include "missions/OnTriggerEventCaller.hpp"
#include "missions/PhoneData.hpp"
#include "missions/PlaySFXOnButtonClick.hpp"
#include "missions/PlayerZoneController.hpp"
#include "missions/TaskCompletionCallBack_LC.hpp"
#include "missions/TasksToComplete.hpp"
#include "missions/TextMessageHandler.hpp"
#include "missions/TypeWriteTextCaller.hpp"
#include "missions/TypeWritterController.hpp"
#include "player/HealthSystem.hpp"
#include "population/PassengerController_CarBikePickAble.hpp"

#include <string>
#include <vector>

namespace {

using engine::GameObject;

// Checks the mission screens and hooks on scenes built by hand, stepping frames and then reading
// panels, texts and noted events. The base set-up runs first and the report is emptied after it,
// so event counts start at nothing for each test. The phone tests extend this fixture with a whole
// phone, while the others build just the objects they need. Many objects are created inactive,
// wired, and then activated, because the components under test act when they are enabled and must
// find their fields filled. The frame counts below take 60 frames as one second.
class MissionScreensTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Report::Clear();
        managers = GameObject::Create("Managers");
        ui = managers->AddComponent<UIObjectsContainer>();
    }
    // The dialogue box: its panel, text and close button.
    TypeWritterController* MakeChatBox() {
        GameObject* host = GameObject::Create("ChatHost");
        auto* box = host->AddComponent<TypeWritterController>();
        box->chatBoxObject = GameObject::Create("ChatBox");
        // Hidden at first, so a test that finds the box open knows that printing opened it. The
        // close button is not hidden here, so PrintText has to do that itself.
        box->chatBoxObject->SetActive(false);
        box->chatBoxText = GameObject::Create("ChatText", box->chatBoxObject.get())->AddComponent<engine::Text>();
        box->chatBoxCloseButton = GameObject::Create("Close", box->chatBoxObject.get());
        return box;
    }
    // The player is found by its tag and through the scripts container, so both are set up here.
    // Current health equals the maximum, so only a kill can make isDead true.
    HealthSystem* SpawnPlayer(const engine::Vector3& at) {
        GameObject* player = GameObject::Create("Player");
        player->tag = "Player";
        player->transform()->SetPosition(at);
        auto* health = player->AddComponent<HealthSystem>();
        health->MaxHp = health->CurrentHp = 100;
        player->AddComponent<PlayerCharacterScriptsContainer>()->healthSystem = health;
        return health;
    }
    // Event details of that name noted so far.
    static std::vector<engine::Json> Events(const std::string& what) {
        std::vector<engine::Json> out;
        // The predicate answers false for every event, so the search never stops early and the
        // matching details are gathered on the way. An event without details adds an empty value,
        // which keeps the size of the result equal to the number of events.
        engine::Report::FindSince(0, [&](const engine::Json& e) {
            if (e["what"] == what) out.push_back(e.contains("detail") ? e["detail"] : engine::Json());
            return false;
        });
        return out;
    }

    GameObject* managers = nullptr;
    UIObjectsContainer* ui = nullptr;
};

// ---------------------------------------------------------------- dialogue box

TEST_F(MissionScreensTest, ALineTypesOneCharacterPerFrameAndOffersCloseTwoRealSecondsLater) {
    TypeWritterController* box = MakeChatBox();
    const std::string line = "Three thugs block the avenue.!";
    ASSERT_EQ(line.size(), 30u);
    box->PrintText(line);
    EXPECT_TRUE(box->chatBoxObject->activeSelf());
    EXPECT_FALSE(box->chatBoxCloseButton->activeSelf());
    Frames(20);
    EXPECT_LT(box->chatBoxText->text.size(), 30u) << "still typing after 20 frames";
    // Whatever has been typed so far must be a prefix of the line: no character skipped, repeated
    // or out of order.
    EXPECT_EQ(line.substr(0, box->chatBoxText->text.size()), box->chatBoxText->text);
    Frames(10);
    EXPECT_EQ(box->chatBoxText->text, line) << "complete after 30 frames";
    // Real time: the pause runs on while game time is held.
    engine::Time::SetTimeScale(0.f);
    // 115 frames are about 1.92 s, just short of the 2 s pause, and the 10 after them bring it to
    // about 2.08 s. With the time scale at 0, a pause counted in game time would never end.
    Frames(115);
    EXPECT_FALSE(box->chatBoxCloseButton->activeSelf());
    Frames(10);
    EXPECT_TRUE(box->chatBoxCloseButton->activeSelf());
    // Game time must run again before the second half of the test, which prints into the same box.
    engine::Time::SetTimeScale(1.f);

    box->CloseChatBox();
    EXPECT_FALSE(box->chatBoxObject->activeSelf());
    EXPECT_FALSE(box->chatBoxCloseButton->activeSelf());

    // An empty line types nothing and still offers the close button 2 s later.
    box->PrintText("");
    // 110 frames are about 1.83 s and the next 15 make about 2.08 s, so the button has to appear
    // between the two checks.
    Frames(110);
    EXPECT_FALSE(box->chatBoxCloseButton->activeSelf());
    Frames(15);
    EXPECT_TRUE(box->chatBoxCloseButton->activeSelf());
}

TEST_F(MissionScreensTest, SeveralLinesWithFewerClipsThanLinesPlayWhatThereIs) {
    TypeWritterController* box = MakeChatBox();
    // One clip for three lines: the second and third play nothing (no read past the clips).
    box->PrintTextArray({"One.", "Two.", "Three."}, {engine::AudioClip::Create("Line1", 0.5f)});
    // "One." needs 4 frames, so it is complete here. Its 2 s pause ends near frame 124 and "Two."
    // is typed by about frame 128, ahead of the check at frame 135.
    Frames(10);
    EXPECT_EQ(box->chatBoxText->text, "One.");
    Frames(125);
    EXPECT_EQ(box->chatBoxText->text, "Two.") << "each line follows 2 s after the one before";
    EXPECT_FALSE(box->chatBoxCloseButton->activeSelf());
    // This reaches frame 265. The second pause ends near frame 248 and the 6 characters of
    // "Three." are done by about frame 254, so the last pause has only just begun and the button
    // is still hidden.
    Frames(130);
    EXPECT_EQ(box->chatBoxText->text, "Three.");
    EXPECT_FALSE(box->chatBoxCloseButton->activeSelf()) << "the close button only after the last line";
    Frames(125);
    EXPECT_TRUE(box->chatBoxCloseButton->activeSelf());
}

TEST_F(MissionScreensTest, CallersPrintOnEnableAfterTheirWaitAndCloseTheBoxWhenTheyGo) {
    TypeWritterController* box = MakeChatBox();
    struct Case {
        float wait;
        int framesToPrint;  // -1: never prints by itself
    };
    // A wait of 0 prints on enabling, 1.5 s prints after 90 frames, and a negative wait leaves the
    // box alone. All three share one box, so each round closes it first.
    for (const Case c : {Case{0.f, 0}, Case{1.5f, 90}, Case{-1.f, -1}}) {
        SCOPED_TRACE(c.wait);
        box->CloseChatBox();
        GameObject* callerObject = GameObject::Create("Caller");
        // The wait and the text must be in place before the caller is enabled, since enabling is
        // what starts the wait or the printing.
        callerObject->SetActive(false);
        auto* caller = callerObject->AddComponent<TypeWriteTextCaller>();
        caller->initialWaitTimeBeforeCalling = c.wait;
        caller->_textToPrint = "Hello.";
        callerObject->SetActive(true);
        if (c.framesToPrint > 0) {
            // For the 1.5 s wait this stops at frame 87, with the box still closed. The next 5
            // frames pass frame 90, leaving a few frames of tolerance on either side.
            Frames(c.framesToPrint - 3);
            EXPECT_FALSE(box->chatBoxObject->activeSelf());
            Frames(5);
        }
        Frames(1);
        EXPECT_EQ(box->chatBoxObject->activeSelf(), c.framesToPrint >= 0);
        // Going away closes the box, whoever typed into it.
        box->chatBoxObject->SetActive(true);
        callerObject->SetActive(false);
        EXPECT_FALSE(box->chatBoxObject->activeSelf());
        engine::Destroy(callerObject);
        Frames(1);
    }
}

// ---------------------------------------------------------------- phone

class PhoneScreensTest : public MissionScreensTest {
protected:
    void SetUp() override {
        MissionScreensTest::SetUp();
        GameObject* phoneObject = GameObject::Create("Phone");
        phone = phoneObject->AddComponent<MobilePhoneInterfaceController>();
        GameObject* main = GameObject::Create("Main", phoneObject);
        phone->mobileMainPanel = main;
        phone->AppsDrawer = GameObject::Create("Apps", main);
        phone->ContactListPanel = GameObject::Create("Contacts", main);
        phone->PhoneKeyPadPanel = GameObject::Create("KeyPad", main);
        phone->CallingPanel = GameObject::Create("Calling", main);
        phone->MessagesListPanel = GameObject::Create("Messages", main);
        phone->IncomingCallPanel = GameObject::Create("Incoming", main);
        phone->CallInProcessPanel = GameObject::Create("InCall", main);
        GameObject* viewer = GameObject::Create("Viewer", main);
        phone->IndividualTextMessageViewer = viewer->AddComponent<TextMessageHandler>();
        phone->dialingText_DialUpPanel = GameObject::Create("DialLine", phone->PhoneKeyPadPanel.get())->AddComponent<engine::Text>();
        phone->dialingText_DialingPanel = GameObject::Create("Status", phone->CallingPanel.get())->AddComponent<engine::Text>();
        // The fixture is passed as the listener's owner, and TearDown removes the listener by that
        // owner. The callback writes into this fixture, so it must not stay registered after the
        // test ends.
        GameSignals::CheatCodeDialled().AddListener([this](int64_t n) { dialled.push_back(n); }, this);
    }
    void TearDown() override {
        GameSignals::CheatCodeDialled().RemoveListeners(this);
        MissionScreensTest::TearDown();
    }
    // Sends each character as its own key press, so the pad's limit on length applies. Tests that
    // set the dial line's text directly go around that limit.
    void Type(const std::string& keys) {
        for (char k : keys) phone->ButtonPressed(std::string(1, k));
    }
    // The dialling screen's statuses noted, with the game time of each.
    static std::vector<std::pair<std::string, float>> Statuses() {
        std::vector<std::pair<std::string, float>> out;
        for (const auto& e : Events("phone status")) out.emplace_back(e["text"], e["time"]);
        return out;
    }
    // Joins the names of the open screens in a fixed order. Comparing the result with a single
    // name therefore proves both that this screen is open and that the other listed ones are
    // closed. The incoming-call and in-call panels are not part of it.
    std::string Shown() const {
        std::string out;
        for (auto* p : {&phone->AppsDrawer, &phone->ContactListPanel, &phone->PhoneKeyPadPanel, &phone->CallingPanel,
                        &phone->MessagesListPanel})
            if ((*p)->activeSelf()) out += (*p)->name;
        if (phone->IndividualTextMessageViewer->gameObject()->activeSelf()) out += "Viewer";
        return out;
    }

    MobilePhoneInterfaceController* phone = nullptr;
    std::vector<int64_t> dialled;
};

TEST_F(PhoneScreensTest, ADialledCodeDialsProcessesEndsAndHandsOverItsNumber) {
    phone->OpenPanel(MobileInterfacePanelType::PhoneKeyPad);
    Type("12345");  // four keys at most
    EXPECT_EQ(phone->dialingText_DialUpPanel->text, "1234");
    // Taken before the call so that the first status can be compared with it: "Dialing..." has to
    // be noted at once, not after a delay.
    const float start = engine::Time::time();
    phone->Call();
    // No frame has run since Call, so the number is handed over during the call itself, before the
    // dialling screen plays out.
    EXPECT_EQ(dialled, std::vector<int64_t>{1234});
    EXPECT_FALSE(phone->PhoneKeyPadPanel->activeSelf());
    EXPECT_TRUE(phone->CallingPanel->activeSelf());
    // These are 420 frames: 180 for the dots, 120 for the result and 60 for "Call Ended.", which
    // leaves 60 spare before the panels are checked.
    Frames(60 * 3 + 60 * 4);  // 60 dot steps of 3 frames, then 2 s and 1 s
    const auto statuses = Statuses();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0].first, "Dialing...");
    EXPECT_EQ(statuses[1].first, "Cheat Processing...");
    EXPECT_EQ(statuses[2].first, "Call Ended.");
    EXPECT_NEAR(statuses[0].second, start, 0.02f);
    EXPECT_NEAR(statuses[2].second - statuses[1].second, 2.f, 0.04f) << "the result shows 2 s";
    EXPECT_FALSE(phone->CallingPanel->activeSelf()) << "back on the dial pad 1 s after Call Ended.";
    EXPECT_TRUE(phone->PhoneKeyPadPanel->activeSelf());
}

TEST_F(PhoneScreensTest, NumbersThatAreNoCodeAreAnsweredAndSpawnNothing) {
    struct Case {
        const char* typed;
        const char* result;
    };
    // A star or a hash makes the entry invalid, while an empty line or a number that is too small
    // is only unknown. "0012" has four characters but is worth 12, so the value decides and not
    // the number of keys.
    const Case cases[] = {{"12*4", "Enter Valid Number..."}, {"#", "Enter Valid Number..."}, {"12", "No Cheat Aailable"},
                          {"", "No Cheat Aailable"},        {"0012", "No Cheat Aailable"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this the statuses of earlier rounds would add up, and the second round would
        // count six instead of three.
        engine::Report::Clear();
        phone->dialingText_DialUpPanel->SetText(c.typed);
        phone->Call();
        // 420 frames let one call run to its end, so the next round does not dial into a call
        // still in progress.
        Frames(4 * 60 + 60 * 3);
        const auto statuses = Statuses();
        ASSERT_EQ(statuses.size(), 3u);
        EXPECT_EQ(statuses[1].first, c.result);
    }
    // Checked once after the loop, so it covers every refused entry: none of them may raise the
    // signal that carries a code.
    EXPECT_TRUE(dialled.empty());
    // The limits of a code's value: eight digits still pass, nine do not, and 999 is too small
    // although 1234 is accepted above.
    EXPECT_TRUE(MobilePhoneInterfaceController::CheckCheatCodeStatus(12345678));
    EXPECT_FALSE(MobilePhoneInterfaceController::CheckCheatCodeStatus(123456789));
    EXPECT_FALSE(MobilePhoneInterfaceController::CheckCheatCodeStatus(999));
}

TEST_F(PhoneScreensTest, HangingUpTheDiallingScreenWaitsSixSecondsAfterTheDial) {
    phone->dialingText_DialUpPanel->SetText("1234");
    phone->Call();
    Frames(60);
    phone->CloseCallingPanel();  // 1 s after the dial: ignored
    // The single status is the "Dialing..." from the call, so the early hang-up added nothing.
    EXPECT_EQ(Statuses().size(), 1u);
    // Now 7 s have passed since the dial. The call has also played to its end by itself, which is
    // why its statuses are cleared next.
    Frames(6 * 60);
    engine::Report::Clear();
    // The finished call has already returned to the dial pad, so the dialling screen is put back
    // by hand to give the hang-up something to close.
    phone->PhoneKeyPadPanel->SetActive(false);
    phone->CallingPanel->SetActive(true);
    phone->CloseCallingPanel();
    ASSERT_EQ(Statuses().size(), 1u);
    EXPECT_EQ(Statuses()[0].first, "Call Ended.");
    Frames(95);  // 1.5 real seconds
    EXPECT_FALSE(phone->CallingPanel->activeSelf());
    EXPECT_TRUE(phone->PhoneKeyPadPanel->activeSelf());
}

TEST_F(PhoneScreensTest, BackGoesOneScreenUpAndTheInboxRemembersWhatWasRead) {
    struct Case {
        MobileInterfacePanelType from;
        const char* to;
    };
    using P = MobileInterfacePanelType;
    // Each case opens a screen directly and goes back once. The dial pad returns to the contacts,
    // not to the apps, and the message viewer returns to the list it was opened from.
    const Case cases[] = {{P::IndividualTextMessagePanel, "Messages"}, {P::MessagesListPanel, "Apps"},
                          {P::PhoneKeyPad, "Contacts"},               {P::ContactsList, "Apps"}};
    for (const Case& c : cases) {
        phone->OpenPanel(c.from);
        phone->Back();
        EXPECT_EQ(Shown(), c.to) << static_cast<int>(c.from);
    }

    // A row's button keeps opening its message after the click sound on it is switched off.
    static TextMessage message;
    // The read mark is stored under this id. The message itself is static because the viewer keeps
    // its address, which must stay valid after the test body returns.
    message.messageId = 7;
    message.messageName = "Rosa";
    message.messageContent = "Dial 1234.";
    GameObject* row = GameObject::Create("Row");
    // Inactive while it is wired, so that the handler already has its message and its unread mark
    // when the row is enabled.
    row->SetActive(false);
    auto* button = row->AddComponent<engine::Button>();
    auto* sound = row->AddComponent<PlaySFXOnButtonClick>();
    auto* handler = row->AddComponent<TextMessageHandler>();
    handler->shownMessage = &message;
    auto* unread = GameObject::Create("Unread", row)->AddComponent<engine::Image>();
    handler->unreadMessageIndicator = unread;
    row->SetActive(true);
    EXPECT_TRUE(unread->gameObject()->activeSelf());
    // Both components sit on the same button, so switching off the sound must take away only its
    // own click action and leave the handler's in place.
    sound->SetEnabled(false);
    button->Press();
    EXPECT_EQ(Shown(), "Viewer");
    EXPECT_EQ(phone->IndividualTextMessageViewer->Message(), &message);
    EXPECT_TRUE(PlayerPrefsHandler::GetMessageReadStatus(7));
    // Hiding and showing the row makes it look up the stored read status again, as when the inbox
    // is opened another time.
    row->SetActive(false);
    row->SetActive(true);
    EXPECT_FALSE(unread->gameObject()->activeSelf()) << "opened once, no unread mark";
}

TEST_F(PhoneScreensTest, CallScreensScaleOutThenActAndTheCallTimerCountsGameTime) {
    bool accepted = false;
    GameSignals::CallAcceptRequested().AddListener([&] { accepted = true; }, this);
    phone->OpenPanel(MobileInterfacePanelType::IncomingCall);
    phone->AcceptCall();
    // 30 frames are 0.5 s, within the 0.8 s of scaling out, so nothing may be accepted yet. The 25
    // after them reach about 0.92 s.
    Frames(30);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(phone->IncomingCallPanel->activeSelf());
    Frames(25);
    EXPECT_TRUE(accepted) << "0.8 s later";
    EXPECT_TRUE(phone->CallInProcessPanel->activeSelf());
    EXPECT_FALSE(phone->IncomingCallPanel->activeSelf());
    // The panel is shrunk on its way out and used again later, so its scale has to be restored or
    // the next call would show nothing.
    EXPECT_EQ(phone->IncomingCallPanel->transform()->localScale(), engine::Vector3(1, 1, 1)) << "whole for the next call";
    // The callback refers to a local variable of this test, so it has to be removed before the
    // test returns.
    GameSignals::CallAcceptRequested().RemoveListeners(this);

    GameObject* label = GameObject::Create("Timer");
    label->SetActive(false);
    auto* text = label->AddComponent<engine::Text>();
    label->AddComponent<CallTimeUpdater>();
    label->SetActive(true);
    EXPECT_EQ(text->text, "00:00");
    // 4500 frames at 60 a second are 75 s, which reads as one minute and 15 seconds.
    Frames(75 * 60);
    EXPECT_EQ(text->text, "01:15");
    // Seconds are cut off, not rounded: 59.99 stays at 59 and does not turn into a full minute.
    EXPECT_EQ(CallTimeUpdater::Format(59.99f), "00:59");
}

TEST_F(PhoneScreensTest, TheDialPadTutorialOpensTheDialButtonAfterThreePressesOnce) {
    GameObject* pad = GameObject::Create("TutorialPad");
    pad->SetActive(false);
    auto* tutorial = pad->AddComponent<MobileTutorialController>();
    tutorial->containerObject = GameObject::Create("Overlay");
    tutorial->dialButton = GameObject::Create("Dial")->AddComponent<engine::Button>();
    tutorial->zeroButton = GameObject::Create("Zero")->AddComponent<engine::Button>();
    tutorial->dialButtonAnimator = GameObject::Create("DialPointer");
    pad->SetActive(true);
    EXPECT_TRUE(tutorial->containerObject->activeSelf());
    EXPECT_FALSE(tutorial->dialButton->interactable);
    EXPECT_FALSE(tutorial->dialButtonAnimator->activeSelf());
    // One press short of the three that are needed, so the dial button must still be locked.
    for (int i = 0; i < 2; ++i) tutorial->TutorialButtonZeroPressed();
    EXPECT_FALSE(tutorial->dialButton->interactable) << "two presses are not enough";
    tutorial->TutorialButtonZeroPressed();
    EXPECT_TRUE(tutorial->dialButton->interactable);
    EXPECT_FALSE(tutorial->zeroButton->interactable);
    EXPECT_TRUE(tutorial->dialButtonAnimator->activeSelf());
    // Done once, for good: the next time the overlay stays away.
    pad->SetActive(false);
    // The store is restarted while the pad is hidden, so the finished state has to outlast the
    // restart for the overlay to stay away.
    RestartStore();
    pad->SetActive(true);
    EXPECT_FALSE(tutorial->containerObject->activeSelf());
}

// ---------------------------------------------------------------- hooks

TEST_F(MissionScreensTest, TheZoneWarnsPastSevenHundredMetresAndKillsOncePastNineHundred) {
    HealthSystem* health = SpawnPlayer({0, 0, 0});
    GameObject* panel = GameObject::Create("OutOfZone");
    panel->SetActive(false);
    ui->gettingOutOfZonePanel = panel;
    GameObject* centre = GameObject::Create("Centre");
    auto* zone = GameObject::Create("Zone")->AddComponent<PlayerZoneController>();
    zone->targetObjectToGetDistanceFrom = centre;
    struct Step {
        float z;
        AreaZoneType zone;
        bool panel;
    };
    // The steps run in order and each starts from the zone the one before left. The centre is at
    // the origin, so z is the distance. Exactly 700 already warns, while exactly 900 is still a
    // warning and only 900.1 is dead. At 650 the zone is Safe but the panel is still up, and it
    // goes on the next frame, at 651.
    const Step steps[] = {{699, AreaZoneType::Safe, false},   {700, AreaZoneType::Warning, true},
                          {650, AreaZoneType::Safe, true},    {651, AreaZoneType::Safe, false},
                          {900, AreaZoneType::Warning, true}, {900.1f, AreaZoneType::Dead, true}};
    for (const Step& s : steps) {
        health->transform()->SetPosition({0, 0, s.z});
        Frames(1);
        EXPECT_EQ(zone->currentZone, s.zone) << s.z;
        EXPECT_EQ(panel->activeSelf(), s.panel) << s.z << " (the panel hides on the frame after Safe)";
    }
    EXPECT_FALSE(health->isDead()) << "the kill comes on the next frame";
    // Moved well inside the area before the kill falls, to show that Dead is final: coming back
    // neither cancels the kill nor changes the zone.
    health->transform()->SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_TRUE(health->isDead());
    EXPECT_EQ(zone->currentZone, AreaZoneType::Dead) << "no way back";
    EXPECT_EQ(Events("zone killed player").size(), 1u);
    // Further frames in the dead zone must not repeat the kill, so the number of events stays at
    // one.
    Frames(3);
    EXPECT_EQ(Events("zone killed player").size(), 1u);
}

TEST_F(MissionScreensTest, ATriggerZoneFiresForTheFirstMatchingBodyWithinItsCounts) {
    auto* zone = GameObject::Create("Zone")->AddComponent<OnTriggerEventCaller>();
    // Matching any one of the listed kinds is enough: the player counts although the enemy comes
    // first.
    zone->objectTypeToGetTrigger = {ObjectTypeToGetTrigger::Enemy, ObjectTypeToGetTrigger::Player};
    int entered = 0, left = 0;
    zone->onTriggerEnterEvent.AddListener([&] { ++entered; }, this);
    zone->onTriggerExitEvent.AddListener([&] { ++left; }, this);
    // Builds a collider with a body. No frame runs in this test, so the counts come only from the
    // direct calls to the check methods.
    auto body = [](const char* name, const char* tag) {
        GameObject* go = GameObject::Create(name);
        go->tag = tag;
        go->AddComponent<engine::Rigidbody>()->isKinematic = true;
        return go->AddComponent<engine::BoxCollider>();
    };
    engine::Collider* player = body("Player", "Player");
    engine::Collider* other = body("Crate", "Untagged");
    // Has the right tag but no rigidbody, so the lack of a body is the only reason for it to be
    // turned away.
    GameObject* loose = GameObject::Create("Loose");
    loose->tag = "Player";
    engine::Collider* noBody = loose->AddComponent<engine::BoxCollider>();

    zone->CheckTriggerEnter(other);
    zone->CheckTriggerEnter(noBody);
    EXPECT_EQ(entered, 0) << "a collider without a body, or an object of another kind, never matches";
    zone->CheckTriggerEnter(player);
    zone->CheckTriggerEnter(player);
    EXPECT_EQ(entered, 1) << "one enter event with the default count";
    zone->CheckTriggerExit(player);
    EXPECT_EQ(left, 1);

    // The one allowed enter event is used up by now. Disabling and enabling with this flag set
    // gives it back, which takes the count from 1 to 2.
    zone->resetEventsOnEnable = true;
    zone->SetEnabled(false);
    zone->SetEnabled(true);
    zone->CheckTriggerEnter(player);
    EXPECT_EQ(entered, 2) << "counted again after a re-enable that resets";
    // With counting off there is no limit, so both calls fire and the total goes from 2 to 4.
    zone->doConsiderEventsCount = false;
    zone->CheckTriggerEnter(player);
    zone->CheckTriggerEnter(player);
    EXPECT_EQ(entered, 4);
}

TEST_F(MissionScreensTest, ACutSceneTaskShowsItsSkipPanelEightGameSecondsInAndHidesItOnCompletion) {
    SpawnPlayer({0, 0, 0});
    GameObject* skip = GameObject::Create("Skip");
    ui->skipCutScenePanel = skip;
    GameObject* touch = GameObject::Create("Touch");
    ui->TouchControlsMainCanvas = touch;
    GameObject* root = GameObject::Create("Level");
    // The level stays inactive until its task list is filled, so that it starts with both tasks
    // known.
    root->SetActive(false);
    auto* level = root->AddComponent<LevelController>();
    GameObject* taskObject = GameObject::Create("CutScene", root);
    auto* task = taskObject->AddComponent<TasksToComplete>();
    task->isTaskStartWithCutScene = true;
    task->subTaskToComplete = 1;
    // No wait and no fade, so completion shows at once and the next task can be checked a frame
    // later.
    task->waitTimeToCallTaskComplete = 0.f;
    task->doFadeInOutAuto_OnTaskCompletion = false;
    auto* hook = taskObject->AddComponent<TaskCompletionCallBack_LC>();
    // A pick-up chain of three points in the next task.
    GameObject* chainObject = GameObject::Create("Chain", root);
    auto* chain = chainObject->AddComponent<TasksToComplete>();
    chain->doContainsMultiplePointsToPick = true;
    chain->subTaskToComplete = 3;
    chain->waitTimeToCallTaskComplete = 0.f;
    chain->doFadeInOutAuto_OnTaskCompletion = false;
    std::vector<GameObject*> points;
    for (int i = 0; i < 3; ++i) {
        points.push_back(GameObject::Create("Point" + std::to_string(i), chainObject));
        chain->multiplePointsToPickList.emplace_back(points.back());
    }
    // The order of this list is the order of play: the cut-scene first, then the chain of points.
    level->tasksToComplete = {task, chain};
    root->SetActive(true);
    Frames(2);
    EXPECT_FALSE(skip->activeSelf());
    EXPECT_FALSE(touch->activeSelf()) << "no touch controls during the cut-scene";
    // Together with the first 2 frames this makes 472, just under the 480 frames of 8 s. The 12
    // after them reach 484, so the panel must appear in between.
    Frames(8 * 60 - 10);
    EXPECT_FALSE(skip->activeSelf());
    Frames(12);
    EXPECT_TRUE(skip->activeSelf()) << "8 s after the task's first frame";
    // The task needs one sub-task, so a single call completes it. The skip panel must go within
    // that same call, while the touch controls are checked a frame later.
    hook->CallBackFunction();
    EXPECT_TRUE(task->isTaskCompleted);
    EXPECT_FALSE(skip->activeSelf());
    Frames(1);
    EXPECT_TRUE(touch->activeSelf());

    // Writes the points as digits, 1 for shown, so that one comparison proves exactly one point is
    // visible and which one.
    auto shownPoints = [&] {
        std::string s;
        for (GameObject* p : points) s += p->activeSelf() ? "1" : "0";
        return s;
    };
    EXPECT_EQ(shownPoints(), "100");
    level->SubTaskCompleted();
    EXPECT_EQ(shownPoints(), "010");
    level->SubTaskCompleted();
    EXPECT_EQ(shownPoints(), "001");
    // The third of three sub-tasks finishes the chain.
    level->SubTaskCompleted();
    EXPECT_TRUE(chain->isTaskCompleted);
}

// ---------------------------------------------------------------- passenger and root motion

TEST_F(MissionScreensTest, PassengerWayPointsStopOrWrapAtTheEnds) {
    using P = PassengerController_CarBikePickAble;
    struct Case {
        int index, count;
        bool reverse, loop;
        int next;
    };
    // At the last of 3 points, going forward stays at 2 or wraps to 0 with looping. In reverse
    // from 0 it stays at 0 or wraps to 2. With no points at all the answer is 0, even when
    // looping.
    const Case cases[] = {{0, 3, false, false, 1}, {2, 3, false, false, 2}, {2, 3, false, true, 0},
                          {1, 3, true, false, 0},  {0, 3, true, false, 0},  {0, 3, true, true, 2},
                          {0, 0, false, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(P::NextWayPointIndex(c.index, c.count, c.reverse, c.loop), c.next)
            << c.index << "/" << c.count << " reverse " << c.reverse << " loop " << c.loop;

    GameObject* rosa = GameObject::Create("Rosa");
    auto* body = rosa->AddComponent<engine::Rigidbody>();
    auto* passenger = rosa->AddComponent<P>();
    int out = 0;
    passenger->onGetOutVehicleEvent.AddListener([&] { ++out; }, this);
    // Puts the passenger in a seated state by hand: held by the vehicle, not walking, and part way
    // along the route. Getting out has to undo all three, so each starts at the opposite of what
    // is expected.
    body->isKinematic = true;
    passenger->walkTowardsTarget = false;
    passenger->currentWayPointIndex = 2;
    passenger->EjectPassenger();
    EXPECT_TRUE(passenger->walkTowardsTarget);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(passenger->currentWayPointIndex, 0);
    EXPECT_EQ(out, 1);
}

TEST_F(MissionScreensTest, RootMotionGoesToTheParentAndTheChildStaysAtItsOrigin) {
    GameObject* parent = GameObject::Create("Rig");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* child = GameObject::Create("Model", parent);
    auto* animator = child->AddComponent<engine::Animator>();
    animator->applyRootMotion = true;
    auto* carrier = parent->AddComponent<RootMotionTransformController>();
    carrier->_animator = animator;

    // The child's offset of 2 along z is added to the parent at x 10, giving (10, 0, 2), and the
    // child returns to its origin. The model therefore keeps its place in the world while the
    // parent catches up.
    child->transform()->SetLocalPosition({0, 0, 2});
    carrier->ResetAnimatorLocalPosition();
    EXPECT_EQ(parent->transform()->position(), engine::Vector3(10, 0, 2));
    EXPECT_EQ(child->transform()->localPosition(), engine::Vector3(0, 0, 0));

    // This time the transfer is left to the normal frame update instead of a direct call, and it
    // is a turn that moves up to the parent.
    child->transform()->SetLocalRotation(engine::Euler(0, 90, 0));
    Frames(1);
    EXPECT_NEAR(parent->transform()->eulerAngles().y, 90.f, 0.01f);
    // An unturned rotation has a w of 1 or -1, since a quaternion and its negative are the same
    // rotation, so only the size is compared.
    EXPECT_NEAR(std::abs(child->transform()->localRotation().w), 1.f, 1e-5f);

    // Without root motion on the animator nothing is carried.
    animator->applyRootMotion = false;
    // An offset that would have moved to the parent before must now stay on the child after a
    // frame.
    child->transform()->SetLocalPosition({1, 0, 0});
    Frames(1);
    EXPECT_EQ(child->transform()->localPosition(), engine::Vector3(1, 0, 0));
}

}  // namespace
