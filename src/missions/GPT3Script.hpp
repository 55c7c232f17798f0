#pragma once
// The text-completion chat box: sends the player's question to a completion service and shows
// its first answer. The service's address and key are the player's own settings
// (SKYLINE_COMPLETION_URL / SKYLINE_COMPLETION_KEY, or "url" / "key" in
// $XDG_CONFIG_HOME/skyline/completion.json); the key goes only into the request's header, never
// into a log or the run report. Without a key the chat box says it is off.
#include "engine/Reflect.hpp"

#include <string>

namespace engine {
class InputField;
class Text;
}  // namespace engine

class GPT3Script : public engine::Component {
    SKY_COMPONENT(GPT3Script, engine::Component)
public:
    std::string prompt = "Your Prompt Here";
    std::string model = "text-davinci-003";
    float temperature = 0.5f;
    int maxTokens = 200;
    // Seconds a request may take before it counts as failed.
    float timeoutSeconds = 20.f;
    engine::Ref<engine::Text> textmesh;
    engine::Ref<engine::InputField> Input;

    struct Settings {
        std::string url;
        std::string key;
    };
    // The player's settings: the environment first, then the config file.
    static Settings LoadSettings();
    // The request body for a question, members in the service's order.
    std::string RequestBody(const std::string& question) const;
    // The text shown for an answer body: the first choice trimmed, or an error line.
    static std::string AnswerText(const std::string& body);

    // The ask button.
    void GetResponse();

private:
    void Show(const std::string& text);
};
