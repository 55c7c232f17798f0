// The text-completion chat box against a local fake completion service (cpp-httplib on
// 127.0.0.1), with the player's address and key from the environment or the config file.
#include "core/CoreTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Report.hpp"
#include "engine/Web.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "missions/GPT3Script.hpp"

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// Both tests hand this text over as the service's key, and the first then searches the whole
// report for it, so it has to be a text that would not turn up there by chance.
constexpr const char* kKey = "sk-test-0123456789";

// Runs a fake completion service on its own thread and a chat box on the test's thread. A test
// sets the reply with Answer, then Ask puts the question in the input field, starts the request
// and runs frames until the text changes. The handler and the test share the mode, the reply and
// the last request, so both sides take mutex_ to touch them.
class ChatBoxTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Settings from the developer's own environment or config folder could supply a key, so
        // both are shut out before the box exists.
        for (const char* v : {"SKYLINE_COMPLETION_URL", "SKYLINE_COMPLETION_KEY", "XDG_CONFIG_HOME"}) unsetenv(v);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        server_.Post("/v1/completions", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the mode is looked at, so failed and slow requests leave their body
            // and header too.
            lastBody_ = req.body;
            lastAuth_ = req.get_header_value("Authorization");
            if (mode_ == "fail") {
                res.status = 500;
                return;
            }
            // The sleep is longer than the box's one-second timeout and runs with mutex_ held, so
            // anyone else locking it waits until the late reply is ready.
            if (mode_ == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            res.set_content(reply_, "application/json");
        });
        // Binding comes before the thread starts because the URL needs the port that was picked.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        url_ = "http://127.0.0.1:" + std::to_string(port_) + "/v1/completions";
        engine::GameObject* go = engine::GameObject::Create("ChatBox");
        box = go->AddComponent<GPT3Script>();
        box->textmesh = engine::GameObject::Create("Answer")->AddComponent<engine::Text>();
        box->Input = engine::GameObject::Create("Question")->AddComponent<engine::InputField>();
        box->timeoutSeconds = 1.f;
    }
    void TearDown() override {
        // Requests in flight end first; stop then makes the listening call return, and only after
        // that can join finish. A thread still joinable when destroyed would end the program.
        engine::Web::WaitIdle(5);
        server_.stop();
        thread_.join();
        for (const char* v : {"SKYLINE_COMPLETION_URL", "SKYLINE_COMPLETION_KEY", "XDG_CONFIG_HOME"}) unsetenv(v);
        CoreTest::TearDown();
    }
    void Answer(const std::string& mode, const std::string& reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = mode;
        reply_ = reply;
    }
    // Asks and waits for the answer to arrive on the main thread.
    std::string Ask(const std::string& question) {
        box->Input->text = question;
        // The marker shows whether anything was written. A box that answers at once skips the
        // loop, and one that never answers returns the marker after 400 rounds, which fails the
        // comparison in the test.
        box->textmesh->text = "(waiting)";
        box->GetResponse();
        for (int i = 0; i < 400 && box->textmesh->text == "(waiting)"; ++i) {
            engine::Web::WaitIdle(0.02);
            Frames(1);
        }
        return box->textmesh->text;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string url_;
    std::mutex mutex_;
    std::string mode_ = "good", reply_, lastBody_, lastAuth_;
    GPT3Script* box = nullptr;
};

TEST_F(ChatBoxTest, AnswersFromTheServiceAndShowsAnErrorLineForEveryBadReply) {
    setenv("SKYLINE_COMPLETION_URL", url_.c_str(), 1);
    setenv("SKYLINE_COMPLETION_KEY", kKey, 1);
    struct Case {
        const char* mode;
        const char* reply;
        const char* shown;
    };
    // The good reply shows that the first choice wins and that the blank space around it is cut.
    // Missing pieces inside valid JSON share one line, unparsable text has its own, and a status
    // of 500 and a timeout share the third. The slow case stands last since its handler keeps the
    // lock.
    for (Case c : {Case{"good", R"({"choices": [{"text": "\n\nHello there "}, {"text": "second"}]})", "Hello there"},
                   Case{"good", R"({"choices": []})", "The chat service gave no answer."},
                   Case{"good", R"({"id": "x"})", "The chat service gave no answer."},
                   Case{"good", R"({"choices": [{"no": "text"}]})", "The chat service gave no answer."},
                   Case{"good", "not json", "The chat service's answer could not be read."},
                   Case{"fail", "", "The chat service did not answer."},
                   Case{"slow", R"({"choices": [{"text": "late"}]})", "The chat service did not answer."}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.reply);
        Answer(c.mode, c.reply);
        EXPECT_EQ(Ask("Where is the \"docks\"?\nQuick"), c.shown);
    }
    // The request: the key only in the header, the question a proper JSON string, the members
    // and defaults in order.
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(lastAuth_, std::string("Bearer ") + kKey);
    // Compared as text, so the order of members and the way numbers are written count. The raw
    // string holds the backslashes as sent; parsing below turns them back into a real quote and
    // line break.
    EXPECT_EQ(lastBody_,
              R"({"model":"text-davinci-003","prompt":"Where is the \"docks\"?\nQuick","temperature":0.5,"max_tokens":200,)"
              R"("top_p":1,"frequency_penalty":0,"presence_penalty":0.6,"stop":[" Human:"," AI:"]})");
    EXPECT_EQ(engine::Json::parse(lastBody_)["prompt"], "Where is the \"docks\"?\nQuick");
    EXPECT_EQ(engine::Report::Build().dump().find(kKey), std::string::npos);
}

TEST_F(ChatBoxTest, WithoutAKeyItSaysItIsOffAndTheConfigFileServesAsWell) {
    // A good reply is ready before the first question, so the "off" line can only come from the
    // box itself.
    Answer("good", R"({"choices": [{"text": "from the file"}]})");
    EXPECT_EQ(Ask("hi"), "The chat box is off: no chat service key is set.");
    std::filesystem::create_directories(dir_ / "config" / "skyline");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next question. The same box then finds the key, which means settings are looked up again
    // after an earlier miss.
    std::ofstream(dir_ / "config" / "skyline" / "completion.json") << engine::Json{{"url", url_}, {"key", kKey}}.dump();
    EXPECT_EQ(Ask("hi"), "from the file");
}

}  // namespace
