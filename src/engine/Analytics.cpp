/*
 * Stores events in SQLite and posts them in batches, with all state in one process-wide queue
 * object. Enqueue writes a row per collector in one transaction; Pump picks the collectors that
 * are due, Build gathers their oldest rows, and Answer deletes those rows or lengthens the wait.
 * Configure and Open may come in either order, because closing a file leaves the settings alone.
 * Closing also starts a new generation, which is how late answers are told apart. At exit
 * SendBeforeExit runs the same build and answer steps while blocking, so it has to come before
 * Close.
 */
#include "engine/Analytics.hpp"

#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Web.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <atomic>

namespace engine::Analytics {
namespace {

// A queue that grows past this (a collector gone for weeks) refuses new events rather than the disk.
constexpr int64_t kMaxRowsPerCollector = 200000;

// AUTOINCREMENT never hands out a row number twice, so deleting a sent range cannot catch an event
// queued later. The index serves the per-collector reads in row order.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS queue(row INTEGER PRIMARY KEY AUTOINCREMENT, collector TEXT NOT NULL,"
    " id TEXT NOT NULL, body TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS queue_collector ON queue(collector, row);";

// Pacing of one collector. nextAt is on the clock given to Pump, and 0 makes a new collector due
// at once; backoff is 0 unless the last answer was a failure.
struct CollectorState {
    bool inFlight = false;
    double nextAt = 0;
    double backoff = 0;
};

struct Queue {
    sqlite3* db = nullptr;
    std::string path;
    std::string install;
    int64_t sequence = 0;
    uint64_t generation = 0;  // answers to batches of a closed file are dropped
    Settings settings;
    std::map<std::string, CollectorState> states;
    size_t inFlight = 0;
    double lastNow = 0;
};

Queue& Q() {
    static Queue q;
    return q;
}

std::string Base(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    Log::Error(std::string("analytics queue: ") + (error ? error : "error") + " (" + sql + ")");
    sqlite3_free(error);
    return false;
}

// Owns one prepared statement and finalizes it on scope exit. Failed SQL leaves s null, which
// callers test before binding; finalizing null does nothing.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may die before Step.
        sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int64_t v) {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    int Step() { return sqlite3_step(s); }
    std::string Text(int c) const {
        const unsigned char* t = sqlite3_column_text(s, c);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    int64_t Int(int c) const { return sqlite3_column_int64(s, c); }
};

// A missing key and a failed read both give an empty string.
std::string MetaGet(sqlite3* db, const std::string& key) {
    Statement st(db, "SELECT value FROM meta WHERE key = ?1");
    if (!st) return {};
    st.Bind(1, key);
    return st.Step() == SQLITE_ROW ? st.Text(0) : std::string();
}

bool MetaSet(sqlite3* db, const std::string& key, const std::string& value) {
    Statement st(db, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
    if (!st) return false;
    st.Bind(1, key).Bind(2, value);
    return st.Step() == SQLITE_DONE;
}

std::string NewInstallId() {
    // Not the game's seeded generator: two installs must never share an id.
    std::random_device device;
    char text[33];
    // Each round writes eight hex digits and a terminator that the next round overwrites: 4 * 8
    // digits plus the last terminator fill the 33 bytes.
    for (int i = 0; i < 4; ++i) std::snprintf(text + i * 8, 9, "%08x", static_cast<unsigned>(device()));
    return text;
}

// Opens and checks the file; a file that is not ours or is broken gives false with the reason.
bool OpenFile(Queue& q, std::string& why) {
    if (sqlite3_open_v2(q.path.c_str(), &q.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message. It is not closed here;
        // Open does that on each failure.
        why = q.db ? sqlite3_errmsg(q.db) : "cannot open";
        return false;
    }
    sqlite3_db_config(q.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(q.db, 1000);
    {
        Statement check(q.db, "PRAGMA quick_check");
        // A sound database answers with the single row "ok"; anything else is a description of
        // damage.
        if (!check || check.Step() != SQLITE_ROW || check.Text(0) != "ok") {
            why = "the file fails its check";
            return false;
        }
    }
    if (!Exec(q.db, kSchema) || !Exec(q.db, "PRAGMA journal_mode=WAL") || !Exec(q.db, "PRAGMA synchronous=NORMAL")) {
        why = sqlite3_errmsg(q.db);
        return false;
    }
    {
        // IF NOT EXISTS accepts any table already called queue. Preparing this query fails if one
        // of the columns is absent, and LIMIT 0 means no row is needed.
        Statement probe(q.db, "SELECT row, collector, id, body FROM queue LIMIT 0");
        if (!probe) {
            why = "its queue table is not the game's";
            return false;
        }
    }
    q.install = MetaGet(q.db, "install");
    if (q.install.empty()) {
        q.install = NewInstallId();
        if (!MetaSet(q.db, "install", q.install)) {
            why = sqlite3_errmsg(q.db);
            return false;
        }
    }
    // In a new file the key is missing and atoll of "" is 0, so the first event gets number 1.
    q.sequence = std::atoll(MetaGet(q.db, "sequence").c_str());
    return true;
}

std::string Day(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// One POST and the rows it covers. first and last bound the range to delete, and count is what the
// answer has to match.
struct Batch {
    std::string collector;
    std::string body;
    int64_t first = -1, last = -1;
    size_t count = 0;
};

// The collector's next batch, oldest first; empty when nothing waits.
Batch Build(const std::string& collector) {
    Queue& q = Q();
    Batch b;
    b.collector = collector;
    Statement st(q.db, "SELECT row, body FROM queue WHERE collector = ?1 ORDER BY row LIMIT ?2");
    if (!st) return b;
    // At least 1, because SQLite takes a negative LIMIT as no limit and 0 would never send
    // anything.
    st.Bind(1, collector).Bind(2, static_cast<int64_t>(std::max(1, q.settings.batchSize)));
    b.body = "{\"install\":" + Json(q.install).dump() + ",\"events\":[";
    while (st.Step() == SQLITE_ROW) {
        if (b.first < 0) b.first = st.Int(0);
        b.last = st.Int(0);
        if (b.count) b.body += ',';
        // Stored bodies are already JSON text, so they are joined as they are, without parsing.
        b.body += st.Text(1);
        ++b.count;
    }
    b.body += "]}";
    return b;
}

Web::Request Post(const Batch& b) {
    Web::Request request;
    request.url = b.collector + "/batch";
    request.method = "POST";
    request.headers = {"Content-Type: application/json"};
    request.body = b.body;
    request.timeoutSeconds = Q().settings.timeoutSeconds;
    request.maxBytes = 16u << 10;  // the answer is a few numbers
    return request;
}

// A batch's answer: accepted, its rows go; otherwise they stay and the collector waits longer.
bool Answer(const Batch& b, const Web::Response& response) {
    Queue& q = Q();
    CollectorState& state = q.states[b.collector];
    const bool accepted = response.ok() && AnswerAccepts(response.body, b.count);
    if (accepted) {
        // Collectors share one row counter, so ranges interleave. If one owns rows 1, 3 and 5, its
        // range 1 to 5 also spans another's 2 and 4, and the collector test keeps those.
        Statement del(q.db, "DELETE FROM queue WHERE collector = ?1 AND row BETWEEN ?2 AND ?3");
        if (del) del.Bind(1, b.collector).Bind(2, b.first).Bind(3, b.last);
        if (!del || del.Step() != SQLITE_DONE) {
            // Sent again later; the collector keeps one copy.
            Log::Error("analytics queue: cannot remove a sent batch: " + std::string(sqlite3_errmsg(q.db)));
        }
        state.backoff = 0;
        // A backlog is due again at once, so it drains batch after batch; only an emptied queue
        // waits out sendInterval.
        state.nextAt = Queued(b.collector) > 0 ? q.lastNow : q.lastNow + q.settings.sendInterval;
        Report::Note("analytics batch accepted", {{"collector", b.collector}, {"events", b.count}});
        return true;
    }
    const std::string why = response.ok() ? "the answer does not confirm the batch" : response.error;
    // With the default cap of 60 the waits run 2, 4, 8, 16, 32, 60 and stay there until a batch is
    // accepted.
    state.backoff = state.backoff <= 0 ? 2 : std::min(q.settings.maxBackoff, state.backoff * 2);
    state.nextAt = q.lastNow + state.backoff;
    Log::Warning("analytics: " + b.collector + " did not take " + std::to_string(b.count) + " events (" + why +
                 "); kept, next try in " + std::to_string(static_cast<int>(state.backoff)) + " s");
    Report::Note("analytics batch kept", {{"collector", b.collector}, {"events", b.count}, {"error", why}});
    return false;
}

void Send(const std::string& collector, CollectorState& state) {
    Queue& q = Q();
    Batch b = Build(collector);
    if (b.count == 0) {
        // Nothing waits, so the table is not queried again for this collector until the interval
        // has passed.
        state.nextAt = q.lastNow + q.settings.sendInterval;
        return;
    }
    state.inFlight = true;
    ++q.inFlight;
    const uint64_t generation = q.generation;
    // Has to run before b is moved into the callback below, since it copies the address and body
    // out of it.
    Web::Request request = Post(b);
    Web::Send(std::move(request), [b = std::move(b), generation](Web::Response response) {
        Queue& q = Q();
        // Close has already set inFlight to 0, so counting down for an old batch would wrap the
        // unsigned counter, and its rows may belong to another file.
        if (generation != q.generation || !q.db) return;
        --q.inFlight;
        q.states[b.collector].inFlight = false;
        Answer(b, response);
    });
}

bool Usable(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && !Web::IsHttps(url)) return false;
    return Web::IsHttps(url) || Web::IsLoopback(url);
}

}  // namespace

bool Open(const std::string& path) {
    Close();
    Queue& q = Q();
    q.path = path;
    std::string why;
    if (OpenFile(q, why)) return true;
    sqlite3_close(q.db);
    q.db = nullptr;
    // Queued events that cannot be read are lost either way; keep the file for a look, start afresh.
    std::error_code ec;
    std::filesystem::rename(path, path + ".damaged", ec);
    // These side files belong to the database just moved away and must not be picked up by the
    // fresh one. Errors are ignored, as the files may not exist.
    std::filesystem::remove(path + "-wal", ec);
    std::filesystem::remove(path + "-shm", ec);
    Log::Error("analytics queue " + path + ": " + why + "; moved aside as " + path + ".damaged");
    if (OpenFile(q, why)) return true;
    sqlite3_close(q.db);
    q.db = nullptr;
    Log::Error("analytics queue " + path + ": " + why + "; no analytics this run");
    q.path.clear();
    return false;
}

void Close() {
    Queue& q = Q();
    if (q.db) sqlite3_close(q.db);
    q.db = nullptr;
    q.path.clear();
    q.install.clear();
    q.sequence = 0;
    // Makes the callbacks of batches still on their way return without touching the state that is
    // reset here.
    ++q.generation;
    q.states.clear();
    q.inFlight = 0;
}

bool IsOpen() { return Q().db != nullptr; }
const std::string& Path() { return Q().path; }

void Configure(const Settings& settings) {
    Queue& q = Q();
    Settings s = settings;
    s.collectors.clear();
    for (const std::string& url : settings.collectors) {
        if (!Usable(url)) {
            Log::Error("analytics: the collector " + url + " is refused (https, or http on this machine only)");
            continue;
        }
        const std::string base = Base(url);
        // Compared after trimming, so one collector named twice with different slashes gets each
        // event once.
        if (std::find(s.collectors.begin(), s.collectors.end(), base) == s.collectors.end()) s.collectors.push_back(base);
    }
    q.settings = s;
}

const Settings& Current() { return Q().settings; }

bool Sending() { return Q().db && !Q().settings.collectors.empty(); }

// Goes through Configure, so the same checks apply. The result says whether the address is in the
// list now, which is also true if it was there before.
bool AddCollector(const std::string& url) {
    Settings s = Q().settings;
    s.collectors.push_back(url);
    Configure(s);
    const auto& now = Q().settings.collectors;
    return std::find(now.begin(), now.end(), Base(url)) != now.end();
}

std::string Enqueue(const std::string& service, const std::string& name, const Json& fields, const Json& revenue) {
    Queue& q = Q();
    if (!q.db || q.settings.collectors.empty()) return {};
    const std::time_t now = std::time(nullptr);
    const int64_t sequence = q.sequence + 1;
    Json event = {{"id", q.install + "-" + std::to_string(sequence)},
                  {"seq", sequence},
                  {"service", service},
                  {"name", name},
                  {"fields", fields.is_array() ? fields : Json::array()},
                  {"time", static_cast<int64_t>(now)},
                  {"day", Day(now)}};
    if (revenue.is_object()) event["revenue"] = revenue;
    const std::string id = event["id"];
    // Invalid UTF-8 is replaced; the default handler would throw.
    const std::string body = event.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The number and all rows commit together, so a number is never stored without its event's
    // rows or the other way round. IMMEDIATE takes the write lock now rather than at the first
    // insert.
    if (!Exec(q.db, "BEGIN IMMEDIATE")) return {};
    bool ok = MetaSet(q.db, "sequence", std::to_string(sequence));
    for (const std::string& collector : q.settings.collectors) {
        if (!ok) break;
        // Skips only the full collector. The others still get the event, and its number is used up
        // even if every one is full.
        if (Queued(collector) >= static_cast<size_t>(kMaxRowsPerCollector)) {
            Log::WarningOnce("analytics full " + collector, "analytics: the queue for " + collector +
                                                                " is full; new events are not kept for it");
            continue;
        }
        Statement st(q.db, "INSERT INTO queue(collector, id, body) VALUES(?1, ?2, ?3)");
        ok = st && st.Bind(1, collector).Bind(2, id).Bind(3, body).Step() == SQLITE_DONE;
    }
    if (!ok || !Exec(q.db, "COMMIT")) {
        Log::Error("analytics queue: the event " + name + " could not be written: " + sqlite3_errmsg(q.db));
        sqlite3_exec(q.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return {};
    }
    // Moves on only after the commit, so a rolled-back event leaves its number for the next one.
    q.sequence = sequence;
    return id;
}

void Pump(double now) {
    Queue& q = Q();
    // Kept because answers arrive between calls and set nextAt from this time.
    q.lastNow = now;
    if (!q.db) return;
    for (const std::string& collector : q.settings.collectors) {
        CollectorState& state = q.states[collector];
        if (state.inFlight || now < state.nextAt) continue;
        Send(collector, state);
    }
}

void Pump() {
    using namespace std::chrono;
    // Fixed at the first call, so this clock starts near 0 and ignores changes of the system time.
    static const auto start = steady_clock::now();
    Pump(duration<double>(steady_clock::now() - start).count());
}

size_t Queued(const std::string& collector) {
    Queue& q = Q();
    if (!q.db) return 0;
    Statement st(q.db, collector.empty() ? "SELECT COUNT(*) FROM queue" : "SELECT COUNT(*) FROM queue WHERE collector = ?1");
    if (!st) return 0;
    if (!collector.empty()) st.Bind(1, Base(collector));
    return st.Step() == SQLITE_ROW ? static_cast<size_t>(st.Int(0)) : 0;
}

void SendBeforeExit(double seconds) {
    Queue& q = Q();
    if (!q.db) return;
    using namespace std::chrono;
    const auto until = steady_clock::now() + duration<double>(seconds);
    for (const std::string& collector : q.settings.collectors) {
        // Batches already on their way are answered to a closed file: they are sent again next run.
        while (steady_clock::now() < until) {
            Batch b = Build(collector);
            if (b.count == 0) break;
            // Shared with the worker, so an answer that comes after this loop has given up still
            // has somewhere to be written.
            auto answer = std::make_shared<std::pair<std::atomic<bool>, Web::Response>>();
            answer->first = false;
            Web::Request request = Post(b);
            // With 0.5 s left a 5 s timeout becomes 0.5, and it never drops below 0.1.
            request.timeoutSeconds = std::min(request.timeoutSeconds, std::max(0.1, duration<double>(until - steady_clock::now()).count()));
            Web::SendOnWorker(std::move(request), [answer](Web::Response r) {
                answer->second = std::move(r);
                // Set after the response is stored: the waiting thread reads the response only
                // once it sees this flag.
                answer->first = true;
            });
            while (!answer->first && steady_clock::now() < until + milliseconds(200)) std::this_thread::sleep_for(milliseconds(2));
            // A missing or refused answer ends this collector's turn; the next one still gets
            // whatever time is left.
            if (!answer->first || !Answer(b, answer->second)) break;
        }
    }
}

size_t InFlight() { return Q().inFlight; }
int64_t LastSequence() { return Q().sequence; }
const std::string& InstallId() { return Q().install; }

bool AnswerAccepts(const std::string& body, size_t sent) {
    const Json answer = Json::parse(body, nullptr, false);
    // Parsing without exceptions turns garbage into a value that is not an object. A received of
    // 50 passes this line, while -1, 50.0 and "50" do not.
    if (!answer.is_object() || !answer.contains("received") || !answer["received"].is_number_unsigned()) return false;
    return answer["received"].get<uint64_t>() == sent;
}

}  // namespace engine::Analytics
