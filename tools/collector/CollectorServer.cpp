/*
 * Runs a small HTTP server over a SQLite table, with one thread for listening and a mutex around
 * the database reads and writes. A posted batch passes through the fault switch, JSON parsing and
 * CheckBatch before Impl::Keep stores it in a single transaction; the answer is built from the
 * count Keep returns. Totals, Deliveries and Summary read the same database through Impl and open
 * it themselves if Start has not done so. Stop ends the listening but leaves the database open,
 * and the destructor closes it after Stop.
 */
#include "CollectorServer.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <mutex>

namespace collector {

using Json = nlohmann::json;

namespace {

// Runs on every open, so each statement has to be harmless on a file that already holds data: the
// last one adds the single counter row only when batches is empty. The primary key on id is what
// lets Keep tell a repeat from a new event. currency and value stay NULL for events without
// revenue.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(id TEXT PRIMARY KEY, install TEXT NOT NULL, service TEXT NOT NULL,"
    " name TEXT NOT NULL, day TEXT NOT NULL, fields TEXT NOT NULL, currency TEXT, value REAL, deliveries INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS batches(n INTEGER NOT NULL);"
    "INSERT INTO batches(n) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM batches);";

// 4u << 20 is 4194304 bytes. Start hands this limit to httplib, which refuses a larger body before
// the handler sees it, while the two limits below are applied by CheckBatch.
constexpr size_t kMaxBatchBytes = 4u << 20;
constexpr size_t kMaxEvents = 1000;
constexpr size_t kMaxText = 256;

// The limit is inclusive and counts bytes, not characters, so non-ASCII text reaches it sooner.
bool PlainText(const Json& v, size_t most) { return v.is_string() && !v.get<std::string>().empty() && v.get<std::string>().size() <= most; }

// A batch is checked whole before any of it is kept: one bad event refuses the batch.
std::string CheckBatch(const Json& batch) {
    // The order of the tests matters: operator[] on a const Json must not be given a missing key,
    // so contains comes first here and below. An empty list passes and still counts as a batch.
    if (!batch.is_object() || !batch.contains("events") || !batch["events"].is_array()) return "no \"events\" list";
    if (batch["events"].size() > kMaxEvents) return "more than " + std::to_string(kMaxEvents) + " events";
    for (const Json& e : batch["events"]) {
        if (!e.is_object()) return "an event is not an object";
        for (const char* key : {"id", "name", "day", "service"})
            if (!e.contains(key) || !PlainText(e[key], kMaxText)) return std::string("an event without a plain \"") + key + "\"";
        // A missing "fields" is fine and Keep stores it as an empty list, but an explicit null is
        // refused because it is present and not an array. The same goes for "revenue".
        if (e.contains("fields") && !e["fields"].is_array()) return "\"fields\" is not a list";
        if (e.contains("revenue")) {
            const Json& r = e["revenue"];
            if (!r.is_object() || !r.contains("currency") || !PlainText(r["currency"], 8) || !r.contains("value") ||
                !r["value"].is_number())
                return "\"revenue\" needs a currency and a number";
        }
    }
    // An empty string means the batch is accepted; any other result is the error text sent back
    // with the 400.
    return {};
}

}  // namespace

// Holds the database handle and the HTTP server. Keep, Number and SummaryJson each take the mutex
// themselves, and it is not recursive, so none of them may call another while holding it.
struct CollectorServer::Impl {
    std::string path;
    sqlite3* db = nullptr;
    // Mutable because the const readers lock it too.
    mutable std::mutex mutex;
    std::unique_ptr<httplib::Server> server;

    // Can be called repeatedly: an open handle is kept. Every failure leaves db null, so a later
    // call tries again from the start.
    bool Open() {
        if (db) return true;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it has to be closed;
            // closing a null one does nothing.
            sqlite3_close(db);
            db = nullptr;
            return false;
        }
        // Keeps views and triggers stored in the database file from calling SQL functions that are
        // not marked as innocuous.
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // Waits up to two seconds for a lock held by another connection before a statement fails
        // as busy.
        sqlite3_busy_timeout(db, 2000);
        if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            return false;
        }
        return true;
    }

    // Keeps the new events of a checked batch in one transaction; the count of new ones, -1 on failure.
    int64_t Keep(const Json& batch) {
        // Held for the whole transaction, since the connection is shared: another thread's
        // statements would otherwise run inside it, and sqlite3_changes below could report their
        // result.
        std::lock_guard lock(mutex);
        // CheckBatch does not look at "install", so a missing or non-string value is turned into
        // an empty string here instead of throwing.
        const std::string install = batch.contains("install") && batch["install"].is_string() ? batch["install"].get<std::string>() : "";
        // IMMEDIATE takes the write lock at once, so a competing writer shows up here, before any
        // event has been handled.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return -1;
        sqlite3_stmt* insert = nullptr;
        sqlite3_stmt* again = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT OR IGNORE INTO events(id, install, service, name, day, fields, currency, value, deliveries)"
                           " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1)",
                           -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "UPDATE events SET deliveries = deliveries + 1 WHERE id = ?1", -1, &again, nullptr);
        int64_t stored = 0;
        // If either statement failed to prepare, the loop is left at once and the code goes on to
        // the rollback.
        bool ok = insert && again;
        for (const Json& e : batch["events"]) {
            if (!ok) break;
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because several callers
            // pass a temporary string that is gone before the step.
            auto text = [&](int i, const std::string& v) { sqlite3_bind_text(insert, i, v.c_str(), -1, SQLITE_TRANSIENT); };
            const std::string id = e["id"];
            text(1, id);
            text(2, install);
            text(3, e["service"].get<std::string>());
            text(4, e["name"].get<std::string>());
            text(5, e["day"].get<std::string>());
            text(6, e.value("fields", Json::array()).dump());
            if (e.contains("revenue")) {
                text(7, e["revenue"]["currency"].get<std::string>());
                sqlite3_bind_double(insert, 8, e["revenue"]["value"].get<double>());
            } else {
                sqlite3_bind_null(insert, 7);
                sqlite3_bind_null(insert, 8);
            }
            ok = sqlite3_step(insert) == SQLITE_DONE;
            // An ignored insert changes no rows, which marks the id as already stored. This must
            // be read before the UPDATE below, which sets the count anew. With an empty table and
            // the ids a, a, b, the second a is not fresh: stored ends at 2, and a has 2
            // deliveries.
            const bool fresh = sqlite3_changes(db) > 0;
            // A statement has to be reset before it can be bound again for the next event.
            sqlite3_reset(insert);
            sqlite3_clear_bindings(insert);
            if (!ok) break;
            if (fresh) {
                ++stored;
            } else {
                // A repeat only raises the delivery count; the name, day, fields and revenue of
                // the first arrival stay as they were.
                sqlite3_bind_text(again, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                ok = sqlite3_step(again) == SQLITE_DONE;
                sqlite3_reset(again);
            }
        }
        // Part of the same transaction, so the batch counter moves only if the events are kept as
        // well.
        if (ok) ok = sqlite3_exec(db, "UPDATE batches SET n = n + 1", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_finalize(insert);
        sqlite3_finalize(again);
        // A failed step and a failed commit end the same way: everything from this batch is
        // undone, so the sender can post it again without half of it counting as repeats.
        if (!ok || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return -1;
        }
        return stored;
    }

    // Returns the first column of the first row, or 0 when the query fails or finds nothing. An
    // empty arg is not bound; a ?1 in the query then stays NULL, and a comparison with = matches
    // no row.
    int64_t Number(const char* sql, const std::string& arg = "") const {
        std::lock_guard lock(mutex);
        sqlite3_stmt* st = nullptr;
        int64_t n = 0;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            if (!arg.empty()) sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        return n;
    }

    // Builds both lists under one lock, so they describe the same set of events. A query that
    // cannot be prepared leaves its list empty.
    Json SummaryJson() const {
        std::lock_guard lock(mutex);
        Json out = {{"events", Json::array()}, {"revenue", Json::array()}, {"total", 0}};
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, day, COUNT(*) FROM events GROUP BY name, day ORDER BY day, name", -1, &st, nullptr);
        int64_t total = 0;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const int64_t count = sqlite3_column_int64(st, 2);
            // Adding up the groups gives the number of distinct events without another query:
            // counts of 3 and 2 give a total of 5.
            total += count;
            out["events"].push_back({{"name", reinterpret_cast<const char*>(sqlite3_column_text(st, 0))},
                                     {"day", reinterpret_cast<const char*>(sqlite3_column_text(st, 1))},
                                     {"count", count}});
        }
        sqlite3_finalize(st);
        st = nullptr;
        // Sums are kept apart by currency. A repeated event adds its value once, because it has
        // only one row.
        sqlite3_prepare_v2(db, "SELECT currency, SUM(value) FROM events WHERE currency IS NOT NULL GROUP BY currency ORDER BY currency",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out["revenue"].push_back({{"currency", reinterpret_cast<const char*>(sqlite3_column_text(st, 0))},
                                      {"value", sqlite3_column_double(st, 1)}});
        sqlite3_finalize(st);
        out["total"] = total;
        return out;
    }
};

// Only remembers the path; the file is opened or created by the first Start or the first read.
CollectorServer::CollectorServer(std::string databasePath) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(databasePath);
}

CollectorServer::~CollectorServer() {
    // The request handlers use the database, so the server has to be finished before the handle is
    // closed.
    Stop();
    if (impl_->db) sqlite3_close(impl_->db);
}

// Does nothing if the server already runs. The members are set only after the port is bound, so a
// failed start leaves the object stopped and free to try again, with the database still open if
// that part worked.
bool CollectorServer::Start(const std::string& host, int port) {
    if (thread_.joinable()) return true;
    if (!impl_->Open()) return false;
    auto server = std::make_unique<httplib::Server>();
    server->set_payload_max_length(kMaxBatchBytes);
    server->set_read_timeout(5, 0);
    server->Post("/batch", [this](const httplib::Request& req, httplib::Response& res) {
        // Read afresh for each request, so a test can change the fault while the server runs. The
        // cases that return here do so before Keep, so nothing is stored and a resend counts as
        // new.
        switch (fault.load()) {
            case Fault::ServerError:
                res.status = 500;
                res.set_content("{\"error\":\"down\"}", "application/json");
                return;
            case Fault::Garbage:
                res.set_content("<html>not json", "text/html");
                return;
            case Fault::Truncated:
                res.set_content("{\"received\": ", "application/json");
                return;
            case Fault::Huge:
                // Valid JSON behind 1048576 spaces, which tests how much of an answer the client
                // is willing to read.
                res.set_content(std::string(1u << 20, ' ') + "{\"received\": 1}", "application/json");
                return;
            case Fault::Stall:
                std::this_thread::sleep_for(std::chrono::seconds(3));
                res.status = 503;
                return;
            case Fault::None:
            case Fault::LoseAnswer:
                break;
        }
        // The false turns exceptions off; malformed input gives a discarded value, which is tested
        // on the next line.
        const Json batch = Json::parse(req.body, nullptr, false);
        const std::string bad = batch.is_discarded() ? std::string("not JSON") : CheckBatch(batch);
        if (!bad.empty()) {
            res.status = 400;
            res.set_content(Json{{"error", bad}}.dump(), "application/json");
            return;
        }
        const int64_t stored = impl_->Keep(batch);
        if (stored < 0) {
            res.status = 503;
            res.set_content("{\"error\":\"cannot keep the batch\"}", "application/json");
            return;
        }
        // Comes after Keep on purpose: the events are stored but the client cannot tell, so its
        // resend must come out as duplicates.
        if (fault.load() == Fault::LoseAnswer) {
            res.set_content("{\"rec", "application/json");
            return;
        }
        const int64_t received = static_cast<int64_t>(batch["events"].size());
        res.set_content(Json{{"received", received}, {"stored", stored}, {"duplicates", received - stored}}.dump(),
                        "application/json");
    });
    server->Get("/summary", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(impl_->SummaryJson().dump(), "application/json");
    });
    // Port 0 means the port of the previous start, if there was one. A first Start with 0 that
    // gets 50123 makes the next Start with 0 ask for 50123 again, so clients can keep their
    // address.
    int bound = port > 0 ? port : port_;
    if (bound > 0) {
        // A restart takes the same port again; the old socket may linger a moment.
        bool ok = false;
        // Up to 200 tries 10 ms apart, so a port that stays taken makes Start fail after roughly
        // two seconds.
        for (int i = 0; i < 200 && !ok; ++i) {
            ok = server->bind_to_port(host.c_str(), bound);
            if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ok) return false;
    } else {
        bound = server->bind_to_any_port(host.c_str());
        if (bound <= 0) return false;
    }
    port_ = bound;
    host_ = host;
    impl_->server = std::move(server);
    httplib::Server* s = impl_->server.get();
    // The thread holds a plain pointer, so impl_->server must outlive it; Stop joins before it
    // resets. Start then waits until the server reports that it runs, so the caller can connect or
    // stop it straight away.
    thread_ = std::thread([s] { s->listen_after_bind(); });
    while (!s->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Safe to repeat, as a missing server returns early. The order is fixed: stop makes the listening
// call return, join waits for the thread, and only then may the server be destroyed. port_ is kept
// for the next Start.
void CollectorServer::Stop() {
    if (!impl_->server) return;
    impl_->server->stop();
    if (thread_.joinable()) thread_.join();
    impl_->server.reset();
}

bool CollectorServer::running() const { return impl_->server != nullptr; }

std::string CollectorServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Gives all zeros if the database cannot be opened. Event a sent in two batches, with b in one of
// them, yields stored 2, deliveries 3 and batches 2.
Counts CollectorServer::Totals() const {
    if (!impl_->db && !const_cast<Impl*>(impl_.get())->Open()) return {};
    Counts c;
    c.stored = impl_->Number("SELECT COUNT(*) FROM events");
    c.deliveries = impl_->Number("SELECT COALESCE(SUM(deliveries), 0) FROM events");
    c.batches = impl_->Number("SELECT n FROM batches");
    return c;
}

int64_t CollectorServer::Deliveries(const std::string& id) const {
    if (!impl_->db && !const_cast<Impl*>(impl_.get())->Open()) return 0;
    return impl_->Number("SELECT deliveries FROM events WHERE id = ?1", id);
}

std::string CollectorServer::Summary() const {
    if (!impl_->db && !const_cast<Impl*>(impl_.get())->Open()) return "{}";
    return impl_->SummaryJson().dump();
}

}  // namespace collector
