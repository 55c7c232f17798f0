/*
 * Sends the text of the input field to a completion service and shows the outcome in textmesh.
 * GetResponse loads the settings anew on each call, stops with a message if the address or key is
 * missing, and otherwise posts the JSON built by RequestBody. The reply arrives in a callback,
 * where AnswerText turns the body into the first choice's text or a fixed error line. Show puts
 * the result on screen and in the run report.
 */
#include "missions/GPT3Script.hpp"

#include "engine/Json.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Web.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

SKY_DEFINE_COMPONENT(GPT3Script) {
    r.Field("prompt", &GPT3Script::prompt);
    r.Field("model", &GPT3Script::model);
    r.Field("temperature", &GPT3Script::temperature);
    r.Field("maxTokens", &GPT3Script::maxTokens);
    r.Field("timeoutSeconds", &GPT3Script::timeoutSeconds);
    r.Field("textmesh", &GPT3Script::textmesh);
    r.Field("Input", &GPT3Script::Input);
    r.Method("GetResponse", &GPT3Script::GetResponse);
}

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::filesystem::path ConfigFile() {
    // XDG_CONFIG_HOME wins over HOME; with neither set, the empty path tells LoadSettings that
    // there is no file.
    std::string base = Env("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = Env("HOME");
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return std::filesystem::path(base) / "skyline" / "completion.json";
}

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return {};
    // For " Hi\n" the first and last kept indexes are 1 and 2, so the length is 2 - 1 + 1 = 2.
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}
}  // namespace

GPT3Script::Settings GPT3Script::LoadSettings() {
    Settings s{Env("SKYLINE_COMPLETION_URL"), Env("SKYLINE_COMPLETION_KEY")};
    if (!s.url.empty() && !s.key.empty()) return s;
    const std::filesystem::path file = ConfigFile();
    std::error_code ec;
    // The error_code overload makes a failed check count as no file instead of throwing.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return s;
    std::ifstream in(file);
    // With exceptions switched off, malformed text gives a discarded value, which then fails the
    // is_object test.
    const engine::Json doc = engine::Json::parse(in, nullptr, false);
    if (!doc.is_object()) {
        engine::Log::Warning("the chat box's settings file is not a JSON object: " + file.string());
        return s;
    }
    // Each value is filled separately and only if the environment left it empty, so address and
    // key may come from different places. The contains test must come first, since a const Json
    // must not be indexed by a key it lacks.
    if (s.url.empty() && doc.contains("url") && doc["url"].is_string()) s.url = doc["url"].get<std::string>();
    if (s.key.empty() && doc.contains("key") && doc["key"].is_string()) s.key = doc["key"].get<std::string>();
    return s;
}

std::string GPT3Script::RequestBody(const std::string& question) const {
    // nlohmann keeps members sorted unless built in order: write them by hand in order.
    std::string out = "{";
    out += "\"model\":" + engine::Json(model).dump();
    // Going through Json quotes and escapes the player's text, so quotes or line breaks in it keep
    // the body valid.
    out += ",\"prompt\":" + engine::Json(question).dump();
    out += ",\"temperature\":" + engine::Json(temperature).dump();
    out += ",\"max_tokens\":" + engine::Json(maxTokens).dump();
    out += ",\"top_p\":1,\"frequency_penalty\":0,\"presence_penalty\":0.6,\"stop\":[\" Human:\",\" AI:\"]}";
    return out;
}

std::string GPT3Script::AnswerText(const std::string& body) {
    const engine::Json doc = engine::Json::parse(body, nullptr, false);
    if (!doc.is_object()) return "The chat service's answer could not be read.";
    // The emptiness test has to precede the access to element 0 below.
    if (!doc.contains("choices") || !doc["choices"].is_array() || doc["choices"].empty())
        return "The chat service gave no answer.";
    const engine::Json& first = doc["choices"][0];
    if (!first.is_object() || !first.contains("text") || !first["text"].is_string()) return "The chat service gave no answer.";
    return Trim(first["text"].get<std::string>());
}

void GPT3Script::Show(const std::string& text) {
    if (engine::Text* t = textmesh.get()) t->SetText(text);
    engine::Report::Note("chat answer shown", {{"text", text}});
}

void GPT3Script::GetResponse() {
    const Settings settings = LoadSettings();
    if (settings.key.empty() || settings.url.empty()) {
        Show("The chat box is off: no chat service key is set.");
        return;
    }
    const std::string question = Input.get() ? Input->text : std::string();
    engine::Web::Request request;
    request.url = settings.url;
    request.method = "POST";
    request.headers = {"Content-Type: application/json", "Authorization: Bearer " + settings.key};
    request.body = RequestBody(question);
    request.timeoutSeconds = timeoutSeconds;
    request.maxBytes = 1u << 20;
    engine::Log::Info("chat request: " + request.body);
    // The answer can come after this component is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<GPT3Script> self(this);
    engine::Web::Send(std::move(request), [self](engine::Web::Response response) {
        GPT3Script* box = self.get();
        if (!box) return;
        if (!response.ok()) {
            // The error text comes from the transfer, which never carries the header.
            engine::Log::Warning("chat request failed: " + response.error);
            box->Show("The chat service did not answer.");
            return;
        }
        const std::string text = AnswerText(response.body);
        engine::Log::Info("chat answer: " + text);
        box->Show(text);
    });
}
