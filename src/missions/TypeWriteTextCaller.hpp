#pragma once
// Feeds the dialogue box when its object is shown (a level's or a cut-scene's line), at once or
// after a wait of game time, and closes the box when its object goes.
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"
#include "engine/audio/AudioClip.hpp"

#include <string>
#include <vector>

namespace engine {
class AudioSource;
}

class TypeWriteTextCaller : public engine::Component {
    SKY_COMPONENT(TypeWriteTextCaller, engine::Component)
public:
    // 0 prints on enable, above 0 that many game seconds later, below 0 never by itself.
    float initialWaitTimeBeforeCalling = 0.f;
    bool doPlayOnEnable = true;
    bool doStopOnDisable = true;
    bool doHaveTextArray = false;
    std::string _textToPrint;
    engine::AudioClipPtr audioClipToPlay;
    std::vector<std::string> _textToPrintArray;
    std::vector<engine::AudioClipPtr> audioClipToPlayArray;
    engine::Ref<engine::AudioSource> audioSource;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void PrintText();

private:
    engine::Routine PrintAfterWait();
};
