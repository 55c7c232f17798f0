/*
 * Checks loading code at run time, first directly and then through the web client that depends on
 * it. The first test opens libraries and looks up entries, and expects each failure to name the
 * file or entry at fault. The second sends requests to a small local server, first with a client
 * library that doesn't exist and then with libcurl. The chosen client and the log counters are
 * shared by the process, so that test measures changes in the error count and picks a fresh
 * missing name each round.
 */
#include "engine/Log.hpp"
#include "engine/SharedLibrary.hpp"
#include "engine/Web.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

namespace {

using engine::SharedLibrary;

TEST(SharedLibrary, LoadsWhatIsThereAndSaysClearlyWhatIsNot) {
    struct Case {
        const char* file;
        const char* entry;
        bool opens;
        bool found;
    };
    // When a library doesn't open there is nothing to search, so found isn't read in those rows.
    // The second row separates a missing entry from a missing library.
    const Case cases[] = {
        {"libm.so.6", "cos", true, true},
        {"libm.so.6", "skyline_no_such_entry", true, false},
        {"libskyline-no-such-library.so.1", "cos", false, false},
        {"/nonexistent/folder/libm.so.6", "cos", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.entry);
        std::string error;
        auto library = SharedLibrary::Open(c.file, error);
        ASSERT_EQ(library != nullptr, c.opens);
        if (!c.opens) {
            EXPECT_NE(error.find(c.file), std::string::npos) << error;
            EXPECT_NE(error.find("could not be loaded"), std::string::npos) << error;
            continue;
        }
        EXPECT_TRUE(error.empty());
        // Starts as null so that the check after a failed Bind shows no stray address was stored.
        double (*fn)(double) = nullptr;
        EXPECT_EQ(library->Bind(fn, c.entry, error), c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(fn(0.0), 1.0);  // the real function, called
        } else {
            EXPECT_EQ(fn, nullptr);
            EXPECT_NE(error.find(c.entry), std::string::npos) << error;
            EXPECT_NE(error.find(c.file), std::string::npos) << error;
        }
    }
}

// Turns the callback into a plain return value by waiting on a promise. The callback holds a
// reference to that local promise, which works because get blocks until the answer is set. It must
// be called exactly once: a second set_value would throw, and without any call this would wait
// forever.
engine::Web::Response Exchange(const std::string& url) {
    std::promise<engine::Web::Response> answer;
    engine::Web::Request request;
    request.url = url;
    request.timeoutSeconds = 5;
    engine::Web::SendOnWorker(request, [&answer](engine::Web::Response r) { answer.set_value(std::move(r)); });
    return answer.get_future().get();
}

// The client is loaded at the first request; a client that cannot be loaded fails every request
// through it with the reason, and sends nothing.
TEST(SharedLibrary, AWebClientThatCannotLoadFailsEachRequestClearlyAndTheRealOneAnswers) {
    engine::Log::SetQuiet(true);
    // Atomic because the handler runs on a server thread while the test reads the count.
    std::atomic<int> served{0};
    httplib::Server server;
    server.Get("/ping", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content("pong", "text/plain");
    });
    // Binding before the thread starts gives the test a real port to put in the URL.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // From here to the join the test uses only EXPECT. A failed ASSERT would return with the
    // thread still joinable, and its destructor would end the process.
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/ping";

    // A name of its own each time: a client is loaded (or found missing) once per process.
    static int round = 0;
    const std::string missing = "libskyline-missing-web-client-" + std::to_string(++round) + ".so.4";
    // The count covers the whole process, so only its growth is compared.
    const int errorsBefore = engine::Log::ErrorCount();
    engine::Web::UseClientLibrary(missing);
    for (int i = 0; i < 2; ++i) {
        engine::Web::Response r = Exchange(url);
        EXPECT_EQ(r.result, engine::Web::Result::ConnectionError);
        // No HTTP answer came, so there is no status to pass on.
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.error.find("the web client could not start"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(missing), std::string::npos) << r.error;
    }
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore + 1);  // said once, not per request
    EXPECT_EQ(served, 0);

    // The earlier failure must not stick: after the switch the same URL is answered, and served
    // rises from 0 to exactly 1.
    engine::Web::UseClientLibrary("libcurl.so.4");
    engine::Web::Response r = Exchange(url);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "pong");
    EXPECT_EQ(served, 1);
    // Stopping makes the listening call return; without it the join would never finish.
    server.stop();
    serving.join();
    engine::Log::SetQuiet(false);
}

}  // namespace
