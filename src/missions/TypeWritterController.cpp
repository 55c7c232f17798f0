/*
 * Types text into one shared dialogue box with coroutines. PrintText and PrintTextArray each open
 * the box and start their own routine; both routines leave the typing to TypeLine, then wait and
 * show the close button. TypeLine takes no arguments: it reads textToPrint and measures its
 * progress by the text already shown, so a caller must set the one and clear the other before it
 * runs.
 */
#include "missions/TypeWritterController.hpp"

#include "core/audio/AudioPlayer.hpp"
#include "core/audio/GlobalAudioPlayer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Value.hpp"
#include "engine/ui/Text.hpp"

SKY_DEFINE_COMPONENT(TypeWritterController) {
    using T = TypeWritterController;
    Singleton<T>::ReflectSingleton(r);
    r.Field("chatBoxObject", &T::chatBoxObject);
    r.Field("textToPrint", &T::textToPrint);
    r.Field("chatBoxText", &T::chatBoxText);
    r.Field("chatBoxCloseButton", &T::chatBoxCloseButton);
    // A wired event passes a generic value; one that does not convert to text is printed as an
    // empty line. No clip can be given this way.
    r.MethodFn("PrintText", [](T& self, const engine::Value& v) {
        self.PrintText(engine::ValueToString(v).value_or(std::string()));
    });
    r.Method("CloseChatBox", &T::CloseChatBox);
}

void TypeWritterController::PlayClip(const engine::AudioClipPtr& clip) {
    if (!clip) return;
    if (Skarnel::AudioPlayer* player = GlobalAudioPlayer::audioPlayer()) player->playSFXAudioClip(clip, false);
}

void TypeWritterController::ShowCloseButton(bool show) {
    if (engine::GameObject* button = chatBoxCloseButton.get()) button->SetActive(show);
    if (show) engine::Report::Note("chat box close shown", {{"text", textToPrint}, {"realTime", engine::Time::realtimeSinceStartup()}});
}

void TypeWritterController::ShowChatBox() {
    if (engine::GameObject* box = chatBoxObject.get()) box->SetActive(true);
}

void TypeWritterController::PrintText(const std::string& text, const engine::AudioClipPtr& clip) {
    PlayClip(clip);
    ShowChatBox();
    ShowCloseButton(false);
    textToPrint = text;
    // The old text has to go: TypeLine stops once the shown text is as long as the new line, so a
    // longer leftover would end the typing before it began.
    if (engine::Text* shown = chatBoxText.get()) shown->SetText("");
    engine::Report::Note("chat box printing", {{"text", text}});
    // The previous line's routine is stopped before its handle is overwritten; otherwise two
    // routines would write to the same text.
    StopCoroutine(printTextCoroutineInstance);
    printTextCoroutineInstance = StartCoroutine(PrintTextCoroutine());
}

void TypeWritterController::PrintTextArray(const std::vector<std::string>& texts,
                                           const std::vector<engine::AudioClipPtr>& clips) {
    engine::GameObject* box = chatBoxObject.get();
    // An open box keeps its close button as it is.
    if (box && !box->activeSelf()) {
        box->SetActive(true);
        ShowCloseButton(false);
    }
    StopCoroutine(printTextArrayCoroutineInstance);
    printTextArrayCoroutineInstance = StartCoroutine(PrintTextArrayCoroutine(texts, clips));
}

void TypeWritterController::CloseChatBox() {
    if (engine::GameObject* box = chatBoxObject.get()) box->SetActive(false);
    if (engine::GameObject* button = chatBoxCloseButton.get()) button->SetActive(false);
}

engine::Routine TypeWritterController::TypeLine() {
    // One more character each frame: the typing speed follows the frame rate.
    size_t count = 0;
    for (;;) {
        engine::Text* shown = chatBoxText.get();
        // For "Run" the box shows "R", "Ru" and "Run" on three successive frames, and the next
        // check finds 3 >= 3 and ends. An empty line ends at once, without waiting a frame.
        if (!shown || shown->text.size() >= textToPrint.size()) break;
        shown->SetText(textToPrint.substr(0, count + 1));
        ++count;
        co_await engine::WaitForEndOfFrame();
    }
    engine::Report::Note("chat box typed", {{"text", textToPrint},
                                            {"characters", textToPrint.size()},
                                            {"realTime", engine::Time::realtimeSinceStartup()}});
}

engine::Routine TypeWritterController::PrintTextCoroutine() {
    co_await TypeLine();
    // Real time, so the close button still comes when game time is slowed or stopped.
    co_await engine::WaitForSecondsRealtime(kPauseAfterLine);
    ShowCloseButton(true);
}

// The lists are taken by value because the routine outlives the call that starts it; references
// could dangle after its first wait.
engine::Routine TypeWritterController::PrintTextArrayCoroutine(std::vector<std::string> texts,
                                                               std::vector<engine::AudioClipPtr> clips) {
    for (size_t i = 0; i < texts.size(); ++i) {
        // A clip list shorter than the lines plays what it has and stays silent after.
        if (i < clips.size()) PlayClip(clips[i]);
        textToPrint = texts[i];
        if (engine::Text* shown = chatBoxText.get()) shown->SetText("");
        engine::Report::Note("chat box printing", {{"text", textToPrint}});
        co_await TypeLine();
        // The last line is followed by the same wait, which gives the close button its delay. An
        // empty list skips the loop and shows the button with no wait.
        co_await engine::WaitForSecondsRealtime(kPauseAfterLine);
    }
    ShowCloseButton(true);
}
