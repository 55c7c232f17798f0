// The real executable, killed with SIGKILL at 200 random moments of a run that keeps sending
// events, while the collector stops and starts on its own schedule. Afterwards the queue the runs
// left is sent on, and every event any run queued is in the collector exactly once: the install's
// events are numbered 1, 2, ... in the same transaction that queues them, so the collector must
// hold each number from 1 to the last, and nothing more.
#include "SkylineRun.hpp"

#include "CollectorServer.hpp"
#include "engine/Analytics.hpp"
#include "engine/Log.hpp"
#include "engine/MainThreadQueue.hpp"
#include "engine/Web.hpp"

#include <csignal>

#include <atomic>
#include <random>

namespace {

using AnalyticsKillRunTest = SkylineRunTest;

pid_t Launch(const std::vector<std::string>& args, const std::filesystem::path& out) {
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "a", stdout);
        (void)f;
        dup2(fileno(stdout), 2);
        std::vector<std::string> all = {SKYLINE_EXE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(SKYLINE_EXE, argv.data());
        _exit(127);
    }
    return pid;
}

TEST_F(AnalyticsKillRunTest, TwoHundredKillsLoseNoEventAndDoubleNone) {
    collector::CollectorServer server((dir / "collector.sqlite").string());
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    const std::string address = server.address();

    // An event every 20 ms of the run (each on three services), for longer than any run lives.
    engine::Json steps = engine::Json::array();
    for (int i = 1; i <= 100; ++i)
        steps.push_back({{"at", i * 0.02}, {"call", "SendCustomEvent"}, {"object", "Analytics"}, {"arg", "kill_test_" + std::to_string(i)}});
    const std::string script = WriteFile("script.json", engine::Json{{"steps", steps}}.dump());

    // The collector's own schedule: up and down at random for the whole test.
    std::atomic<bool> done{false};
    std::thread flapping([&] {
        std::mt19937 rng(11);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(40, 400)(rng)));
            if (done) break;
            if (server.running()) server.Stop();
            else if (!server.Start("127.0.0.1", server.port())) break;
        }
    });

    setenv("SKYLINE_REACHABILITY", "lan", 1);
    std::mt19937 rng(7);
    const std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(), "--assets",
                                           std::string(SKYLINE_FIXTURES_DIR "/online"), "--scene", "AnalyticsFixture",
                                           "--collector", address, "--script", script, "--log-level", "error"};
    // How long a run takes to queue its first event on this build (a sanitizer's build starts far
    // slower): every kill falls that long after the start, plus its random moment.
    std::chrono::milliseconds startup{0};
    {
        const auto wal = dir / "data" / "analytics.sqlite-wal";
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = Launch(args, dir / "out.txt");
        ASSERT_GT(pid, 0);
        std::error_code ec;
        while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30) &&
               !(std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        startup = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    for (int run = 0; run < 200; ++run) {
        const pid_t pid = Launch(args, dir / "out.txt");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(startup + std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 250)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << Output();
    }
    done = true;
    flapping.join();
    unsetenv("SKYLINE_REACHABILITY");
    if (!server.running()) {
        ASSERT_TRUE(server.Start("127.0.0.1", server.port()));
    }

    const collector::Counts duringRuns = server.Totals();
    // What the runs left queued goes out now, through the same queue file.
    engine::Log::SetQuiet(true);
    engine::Analytics::Settings s;
    s.collectors = {address};
    s.batchSize = 200;
    engine::Analytics::Configure(s);
    ASSERT_TRUE(engine::Analytics::Open((dir / "data" / "analytics.sqlite").string()));
    const int64_t last = engine::Analytics::LastSequence();
    const std::string install = engine::Analytics::InstallId();
    const size_t left = engine::Analytics::Queued();
    double clock = 0;
    for (int i = 0; i < 500 && engine::Analytics::Queued() > 0; ++i) {
        engine::Analytics::Pump(clock += 100);
        engine::Web::WaitIdle(10);
        engine::MainThreadQueue::Drain();
    }
    EXPECT_EQ(engine::Analytics::Queued(), 0u);
    engine::Analytics::Close();
    engine::Analytics::Configure({});

    ASSERT_GT(last, 300) << "the runs queued events";
    EXPECT_GT(duringRuns.stored, 0) << "the runs themselves sent batches";
    std::printf("kill test: %lld events queued, %lld sent by the runs, %zu left for the last send, %lld deliveries\n",
                static_cast<long long>(last), static_cast<long long>(duringRuns.stored), left,
                static_cast<long long>(server.Totals().deliveries));
    const collector::Counts c = server.Totals();
    EXPECT_EQ(c.stored, last) << "exactly the events queued, each once (" << left << " were left for the last send)";
    int64_t missing = 0;
    for (int64_t k = 1; k <= last; ++k)
        if (server.Deliveries(install + "-" + std::to_string(k)) == 0) ++missing;
    EXPECT_EQ(missing, 0);
    server.Stop();
}

}  // namespace
