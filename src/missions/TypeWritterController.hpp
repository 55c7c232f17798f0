#pragma once
// The mission dialogue box at the bottom of the screen: types a line one character per frame,
// optionally with a voice clip, and offers its close button 2 s of real time after the text
// is out. A set of lines is typed one after another with 2 s between them.
#include "core/base/Singleton.hpp"
#include "engine/Routine.hpp"
#include "engine/audio/AudioClip.hpp"

#include <string>
#include <vector>

namespace engine {
class Text;
}

class TypeWritterController : public Singleton<TypeWritterController> {
    SKY_COMPONENT(TypeWritterController, Singleton<TypeWritterController>)
public:
    engine::Ref<engine::GameObject> chatBoxObject;
    std::string textToPrint;
    // Where the line is typed.
    engine::Ref<engine::Text> chatBoxText;
    engine::Ref<engine::GameObject> chatBoxCloseButton;

    // Real seconds between a line's last character and what follows it.
    static constexpr float kPauseAfterLine = 2.f;

    void PrintText(const std::string& text, const engine::AudioClipPtr& clip = nullptr);
    void PrintTextArray(const std::vector<std::string>& texts, const std::vector<engine::AudioClipPtr>& clips = {});
    void CloseChatBox();

private:
    engine::Routine PrintTextCoroutine();
    engine::Routine PrintTextArrayCoroutine(std::vector<std::string> texts, std::vector<engine::AudioClipPtr> clips);
    engine::Routine TypeLine();
    void PlayClip(const engine::AudioClipPtr& clip);
    void ShowCloseButton(bool show);
    void ShowChatBox();

    engine::RoutineHandle printTextArrayCoroutineInstance;
    engine::RoutineHandle printTextCoroutineInstance;
};
