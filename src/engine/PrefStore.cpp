#include "engine/PrefStore.hpp"

#include "engine/Log.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

namespace {

// Stored in the type column; a key keeps the type it was last set with.
enum Kind : int { KindInt = 0, KindFloat = 1, KindString = 2 };

enum class Outcome { Ok, Damaged, Failed };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "type INTEGER NOT NULL, "
    "value)";

// Only these mean the bytes themselves are bad. Anything else (locked, no
// permission, disk full) is about the machine, and the file must be left alone.
bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

std::string Describe(sqlite3* db, const char* what) {
    std::string s = what;
    s += ": ";
    s += db ? sqlite3_errmsg(db) : "out of memory";
    return s;
}

int BindText(sqlite3_stmt* st, int index, const std::string& text) {
    return sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnBytes(sqlite3_stmt* st, int col) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st, col));
    int n = sqlite3_column_bytes(st, col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// The first row of a one-column pragma; rc holds the step result.
std::string PragmaText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    std::string text;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            text = ColumnBytes(st, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return text;
}

struct Attempt {
    Outcome outcome;
    std::string why;
};

// The store holds its one table and that table's key index, nothing else: a trigger, a view or
// a table of another shape would run SQL the game never wrote on every save. Returns what does
// not belong ("trigger t"), empty when all is ours; rc holds the result of the read.
std::string ForeignSchema(sqlite3* db, int& rc) {
    // Built by appending: GCC 12 misreads `std::string(...) + ptr` as an overrun (-Warray-bounds).
    static const std::string ownTable = [] {
        std::string sql = "CREATE TABLE";
        sql.append(kSchema + std::string_view("CREATE TABLE IF NOT EXISTS").size());
        return sql;
    }();
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &st, nullptr);
    std::string foreign;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) break;
        const std::string type = ColumnBytes(st, 0), name = ColumnBytes(st, 1);
        const bool hasSql = sqlite3_column_type(st, 2) != SQLITE_NULL;
        if (type == "table" && name == "prefs" && hasSql && ColumnBytes(st, 2) == ownTable) continue;
        if (type == "index" && name == "sqlite_autoindex_prefs_1" && !hasSql) continue;
        foreign = type + " " + name;
        rc = SQLITE_DONE;
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    return foreign;
}

using Value = std::variant<int, float, std::string>;

// The value of a row as this store wrote it; nullopt for anything else.
std::optional<Value> DecodeValue(sqlite3_stmt* st, int typeCol, int valueCol) {
    int kind = sqlite3_column_int(st, typeCol);
    int valueType = sqlite3_column_type(st, valueCol);
    if (kind == KindInt && valueType == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(st, valueCol);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    } else if (kind == KindFloat && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
        return static_cast<float>(sqlite3_column_double(st, valueCol));
    } else if (kind == KindFloat && valueType == SQLITE_NULL) {
        // SQLite keeps a NaN as NULL.
        return std::numeric_limits<float>::quiet_NaN();
    } else if (kind == KindString && (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB)) {
        return ColumnBytes(st, valueCol);
    }
    return std::nullopt;
}

// Every row that can still be read from a damaged store, by key; later rows (later
// writes) win. Rows are read one seek at a time: a bad page fails every seek into it,
// so the next readable row past it is found by probing forward in growing steps and
// then halving back. Only reads: the damaged file stays as it was.
std::map<std::string, Value> SalvageRows(sqlite3* db) {
    std::map<std::string, Value> rows;
    if (!db) return rows;
    // Lets a file shorter than its header says still be read as far as it goes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, key, type, value FROM prefs WHERE rowid >= ?1 ORDER BY rowid LIMIT 1",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return rows;
    }
    using Id = sqlite3_int64;
    constexpr Id kFirst = std::numeric_limits<Id>::min();
    constexpr Id kLast = std::numeric_limits<Id>::max();
    // Each stretch costs at most about 130 seeks; a file this broken has nothing left.
    constexpr int kMaxBadStretches = 10000;
    enum class Probe { Row, End, Bad };
    Id found = 0;
    auto probe = [&](Id from) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, from);
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return Probe::End;
        if (rc != SQLITE_ROW) return Probe::Bad;
        found = sqlite3_column_int64(st, 0);
        return Probe::Row;
    };
    // Unsigned: the distance between two ids may not fit an Id.
    auto distance = [](Id from, Id to) { return static_cast<uint64_t>(to) - static_cast<uint64_t>(from); };
    auto advance = [](Id from, uint64_t by) { return static_cast<Id>(static_cast<uint64_t>(from) + by); };

    Id at = kFirst;
    int badStretches = 0;
    while (true) {
        Probe p = probe(at);
        if (p == Probe::End) break;
        if (p == Probe::Row) {
            if (sqlite3_column_type(st, 1) != SQLITE_NULL)
                if (auto value = DecodeValue(st, 2, 3)) rows[ColumnBytes(st, 1)] = std::move(*value);
            if (found == kLast || found < at) break;
            at = found + 1;
            continue;
        }
        if (++badStretches > kMaxBadStretches) break;
        // Find the first id past `at` whose seek works.
        Id bad = at, good = at;
        bool any = false;
        for (uint64_t step = 1;; step *= 2) {
            Id next = distance(bad, kLast) < step ? kLast : advance(bad, step);
            if (probe(next) != Probe::Bad) {
                good = next;
                any = true;
                break;
            }
            if (next == kLast || step > (uint64_t{1} << 62)) break;
            bad = next;
        }
        if (!any) break;
        while (distance(bad, good) > 1) {
            Id mid = advance(bad, distance(bad, good) / 2);
            if (probe(mid) == Probe::Bad)
                bad = mid;
            else
                good = mid;
        }
        at = good;
    }
    sqlite3_finalize(st);
    return rows;
}

bool HasLogBeside(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

}  // namespace

PrefStore::~PrefStore() { Close(); }

PrefStore& PrefStore::Global() {
    // Leaked on purpose: static destruction order would otherwise race the logger.
    static PrefStore* store = new PrefStore();
    return *store;
}

bool PrefStore::Open(const std::string& filePath) {
    std::lock_guard lock(mutex_);
    // The values change now and again once the file is read, however it ends.
    version_.fetch_add(1, std::memory_order_acq_rel);
    struct Bump {
        std::atomic<uint64_t>& v;
        ~Bump() { v.fetch_add(1, std::memory_order_acq_rel); }
    } bump{version_};
    if (db_) {
        WriteQueued();
        CloseFile();
    }
    cache_.clear();
    queued_.clear();
    queuedDeleteAll_ = false;
    path_.clear();

    if (filePath.empty()) {
        Log::Error("Preferences: no file given; settings will not be saved");
        return false;
    }
    std::error_code ec;
    fs::path parent = fs::path(filePath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        Log::Error("Preferences: cannot create folder " + parent.string() + ": " + ec.message() +
                   "; settings will not be saved");
        return false;
    }

    path_ = filePath;
    std::error_code sizeEc;
    if (fs::is_regular_file(path_, sizeEc) && fs::file_size(path_, sizeEc) == 0 && !sizeEc && !HasLogBeside(path_))
        Log::Warning("Preferences: " + path_ + " is empty; starting a fresh store");
    if (!OpenFile()) {
        CloseFile();
        cache_.clear();
        path_.clear();
        return false;
    }
    Log::Info("Preferences: " + std::to_string(cache_.size()) + " keys from " + path_);
    return true;
}

bool PrefStore::OpenFile() {
    auto attempt = [this]() -> Attempt {
        int rc = sqlite3_open_v2(path_.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return {IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, Describe(db_, "open")};
        // Functions named in the file's schema are not called unless SQLite knows them harmless.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // Wait a little for another instance of the game at start-up, but never
        // stall a frame later: a busy flush just tries again next frame.
        sqlite3_busy_timeout(db_, 1000);

        // A file can open and still be broken inside; look before trusting it.
        std::string check = PragmaText(db_, "PRAGMA quick_check", rc);
        if (rc != SQLITE_OK)
            return {IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, Describe(db_, "quick_check")};
        if (check != "ok") return {Outcome::Damaged, "quick_check: " + check};
        std::string foreign = ForeignSchema(db_, rc);
        if (rc != SQLITE_OK) return {IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, Describe(db_, "schema")};
        if (!foreign.empty()) return {Outcome::Damaged, "it holds " + foreign + ", which is not the game's"};

        rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return {IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, Describe(db_, "create table")};

        struct {
            sqlite3_stmt** slot;
            const char* sql;
        } statements[] = {
            {&upsert_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"},
            {&erase_, "DELETE FROM prefs WHERE key = ?1"},
            {&eraseAll_, "DELETE FROM prefs"},
        };
        for (auto& s : statements) {
            rc = sqlite3_prepare_v2(db_, s.sql, -1, s.slot, nullptr);
            // A 'prefs' table of some other shape fails here as a plain error:
            // the file is not ours to use.
            if (rc != SQLITE_OK)
                return {(IsDamage(rc) || rc == SQLITE_ERROR) ? Outcome::Damaged : Outcome::Failed,
                        Describe(db_, "prepare")};
        }

        // Only now that the file is known to be ours may it be changed.
        std::string mode = PragmaText(db_, "PRAGMA journal_mode=WAL", rc);
        if (rc != SQLITE_OK)
            return {IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, Describe(db_, "journal mode")};
        if (mode != "wal") Log::Warning("Preferences: journal mode is '" + mode + "', not WAL, for " + path_);
        rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return {IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, Describe(db_, "synchronous")};

        rc = LoadAll();
        if (rc != SQLITE_OK) {
            return {(IsDamage(rc) || rc == SQLITE_ERROR) ? Outcome::Damaged : Outcome::Failed,
                    Describe(db_, "load")};
        }
        sqlite3_busy_timeout(db_, 0);
        return {Outcome::Ok, {}};
    };

    Attempt first = attempt();
    if (first.outcome == Outcome::Ok) return true;
    if (first.outcome == Outcome::Failed) {
        Log::Error("Preferences: cannot use " + path_ + " (" + first.why + "); settings will not be saved");
        return false;
    }

    // Closing would checkpoint the log into the damaged file: keep both as they were.
    if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::map<std::string, Value> saved = SalvageRows(db_);
    CloseFile();
    cache_.clear();
    MoveAside(first.why, saved.size());
    std::error_code ec;
    Attempt second = fs::exists(path_, ec) ? Attempt{Outcome::Failed, "could not move it"} : attempt();
    if (second.outcome != Outcome::Ok) {
        Log::Error("Preferences: cannot start a fresh " + path_ + " (" + second.why +
                   "); settings will not be saved");
        return false;
    }
    // What was read back goes into the fresh file at once, not at the next frame.
    for (auto& [key, value] : saved) {
        queued_[key] = value;
        cache_[key] = std::move(value);
    }
    pending_.store(true, std::memory_order_release);
    WriteQueued();
    return true;
}

int PrefStore::LoadAll() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
        std::string key = ColumnBytes(st, 0);
        std::optional<Value> value = DecodeValue(st, 1, 2);
        if (value) {
            cache_[std::move(key)] = std::move(*value);
        } else {
            Log::WarningOnce("PrefStore.row:" + path_, "Preferences: skipping unreadable key '" + key + "' in " + path_);
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void PrefStore::CloseFile() {
    for (sqlite3_stmt** st : {&upsert_, &erase_, &eraseAll_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void PrefStore::MoveAside(const std::string& why, size_t salvaged) {
    std::string base = path_ + ".damaged-";
    std::string target;
    std::error_code ec;
    for (int n = 1;; ++n) {
        target = base + std::to_string(n);
        if (!fs::exists(target, ec) && !fs::exists(target + "-wal", ec)) break;
    }
    fs::rename(path_, target, ec);
    if (ec) {
        Log::Error("Preferences: " + path_ + " is damaged (" + why + ") and could not be moved to " + target + ": " +
                   ec.message());
        return;
    }
    // The log belongs to the damaged file: replayed into a fresh one it would
    // bring the damage back.
    for (const char* side : {"-wal", "-journal"}) {
        if (fs::exists(path_ + side, ec)) fs::rename(path_ + side, target + side, ec);
    }
    fs::remove(path_ + "-shm", ec);
    Log::Error("Preferences: " + path_ + " is damaged (" + why + "); moved it to " + target +
               " and started fresh with the " + std::to_string(salvaged) + " keys that could still be read");
}

void PrefStore::Close() {
    {
        std::lock_guard lock(mutex_);
        if (db_) {
            WriteQueued();
            CloseFile();
            queued_.clear();
            queuedDeleteAll_ = false;
            path_.clear();
        }
    }
    // Only once the last write is in: the next instance must find it there.
    UnlockDirectory();
}

bool PrefStore::LockDirectory(const std::string& directory, const std::string& report) {
    std::lock_guard lock(mutex_);
    if (lockFd_ >= 0) return true;
    holderReport_.clear();
    const std::string file = (fs::path(directory) / "skyline.lock").string();
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // No lock file, no saved file either: the store will say so when it opens.
        Log::Warning("Preferences: cannot lock " + directory + " (" + std::strerror(errno) + ")");
        return true;
    }
    // flock, not fcntl: SQLite's own fcntl locks on the store must not be touched.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        // "<pid>\n<report path>\n" as the holder wrote it (a path is at most PATH_MAX long).
        std::string text(64 + PATH_MAX, '\0');
        ssize_t n = ::pread(fd, text.data(), text.size() - 1, 0);
        ::close(fd);
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        const size_t eol = text.find('\n');
        std::string holder = text.substr(0, eol);
        while (!holder.empty() && holder.back() == ' ') holder.pop_back();
        if (eol != std::string::npos) {
            holderReport_ = text.substr(eol + 1);
            if (const size_t end = holderReport_.find('\n'); end != std::string::npos) holderReport_.resize(end);
        }
        if (err == EWOULDBLOCK) {
            Log::Error("Preferences: another instance of the game is using the data directory " + directory +
                       (holder.empty() ? std::string() : " (process " + holder + ")") +
                       "; only one may run on it at a time");
            return false;
        }
        Log::Warning("Preferences: cannot lock " + directory + " (" + std::strerror(err) + ")");
        return true;
    }
    // Who holds it, for the message of the next one; the lock itself is the flock.
    std::string me = std::to_string(::getpid()) + "\n" + (report.find('\n') == std::string::npos ? report : "") + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, me.data(), me.size(), 0) < 0) {
        // Only the message of a second instance loses the process id.
    }
    lockFd_ = fd;
    return true;
}

void PrefStore::UnlockDirectory() {
    std::lock_guard lock(mutex_);
    if (lockFd_ < 0) return;
    ::close(lockFd_);  // lets go of the flock
    lockFd_ = -1;
}

bool PrefStore::HoldsDirectoryLock() const {
    std::lock_guard lock(mutex_);
    return lockFd_ >= 0;
}

bool PrefStore::IsOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

const std::string& PrefStore::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

int PrefStore::GetInt(const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void PrefStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PrefStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PrefStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PrefStore::Set(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    if (db_) {
        queued_[key] = value;
        pending_.store(true, std::memory_order_release);
    }
    cache_[key] = std::move(value);
    version_.fetch_add(1, std::memory_order_acq_rel);
}

bool PrefStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return cache_.count(key) != 0;
}

void PrefStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    cache_.erase(key);
    if (db_) {
        queued_[key] = std::nullopt;
        pending_.store(true, std::memory_order_release);
    }
    version_.fetch_add(1, std::memory_order_acq_rel);
}

void PrefStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    cache_.clear();
    queued_.clear();
    queuedDeleteAll_ = db_ != nullptr;
    pending_.store(queuedDeleteAll_, std::memory_order_release);
    version_.fetch_add(1, std::memory_order_acq_rel);
}

void PrefStore::Flush() {
    // Every frame flushes; most have nothing to write.
    if (!pending_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(mutex_);
    WriteQueued();
}

bool PrefStore::HasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    return db_ && pending_.load(std::memory_order_acquire);
}

bool PrefStore::WriteQueued() {
    if (!db_) {
        queued_.clear();
        queuedDeleteAll_ = false;
        pending_.store(false, std::memory_order_release);
        return true;
    }
    if (queued_.empty() && !queuedDeleteAll_) {
        pending_.store(false, std::memory_order_release);
        return true;
    }

    auto fail = [this](const char* what) {
        Log::ErrorOnce("PrefStore.flush:" + path_,
                       "Preferences: could not save to " + path_ + " (" + Describe(db_, what) + "); will retry");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    auto run = [this](sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    };

    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log::ErrorOnce("PrefStore.flush:" + path_,
                       "Preferences: could not save to " + path_ + " (" + Describe(db_, "begin") + "); will retry");
        return false;
    }
    if (queuedDeleteAll_ && !run(eraseAll_)) return fail("delete all");
    for (const auto& [key, value] : queued_) {
        if (!value) {
            BindText(erase_, 1, key);
            if (!run(erase_)) return fail("delete");
            continue;
        }
        BindText(upsert_, 1, key);
        if (const int* i = std::get_if<int>(&*value)) {
            sqlite3_bind_int(upsert_, 2, KindInt);
            sqlite3_bind_int(upsert_, 3, *i);
        } else if (const float* f = std::get_if<float>(&*value)) {
            sqlite3_bind_int(upsert_, 2, KindFloat);
            sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
        } else {
            sqlite3_bind_int(upsert_, 2, KindString);
            BindText(upsert_, 3, std::get<std::string>(*value));
        }
        if (!run(upsert_)) return fail("write");
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
    queued_.clear();
    queuedDeleteAll_ = false;
    pending_.store(false, std::memory_order_release);
    return true;
}

}  // namespace engine
