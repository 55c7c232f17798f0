#include "engine/PrefStore.hpp"

#include "engine/Log.hpp"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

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

}  // namespace

PrefStore::~PrefStore() { Close(); }

PrefStore& PrefStore::Global() {
    // Leaked on purpose: static destruction order would otherwise race the logger.
    static PrefStore* store = new PrefStore();
    return *store;
}

bool PrefStore::Open(const std::string& filePath) {
    std::lock_guard lock(mutex_);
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
        // Wait a little for another instance of the game at start-up, but never
        // stall a frame later: a busy flush just tries again next frame.
        sqlite3_busy_timeout(db_, 1000);

        // A file can open and still be broken inside; look before trusting it.
        std::string check = PragmaText(db_, "PRAGMA quick_check", rc);
        if (rc != SQLITE_OK)
            return {IsDamage(rc) ? Outcome::Damaged : Outcome::Failed, Describe(db_, "quick_check")};
        if (check != "ok") return {Outcome::Damaged, "quick_check: " + check};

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
    CloseFile();
    cache_.clear();
    MoveAside(first.why);
    std::error_code ec;
    Attempt second = fs::exists(path_, ec) ? Attempt{Outcome::Failed, "could not move it"} : attempt();
    if (second.outcome != Outcome::Ok) {
        Log::Error("Preferences: cannot start a fresh " + path_ + " (" + second.why +
                   "); settings will not be saved");
        return false;
    }
    return true;
}

int PrefStore::LoadAll() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
        std::string key = ColumnBytes(st, 0);
        int kind = sqlite3_column_int(st, 1);
        int valueType = sqlite3_column_type(st, 2);
        std::optional<Value> value;
        if (kind == KindInt && valueType == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                value = static_cast<int>(v);
        } else if (kind == KindFloat && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            value = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (kind == KindFloat && valueType == SQLITE_NULL) {
            // SQLite keeps a NaN as NULL.
            value = std::numeric_limits<float>::quiet_NaN();
        } else if (kind == KindString && (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB)) {
            value = ColumnBytes(st, 2);
        }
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

void PrefStore::MoveAside(const std::string& why) {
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
    Log::Error("Preferences: " + path_ + " is damaged (" + why + "); moved it to " + target + " and started fresh");
}

void PrefStore::Close() {
    std::lock_guard lock(mutex_);
    if (!db_) return;
    WriteQueued();
    CloseFile();
    queued_.clear();
    queuedDeleteAll_ = false;
    path_.clear();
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
    if (db_) queued_[key] = value;
    cache_[key] = std::move(value);
}

bool PrefStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return cache_.count(key) != 0;
}

void PrefStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    cache_.erase(key);
    if (db_) queued_[key] = std::nullopt;
}

void PrefStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    cache_.clear();
    queued_.clear();
    queuedDeleteAll_ = db_ != nullptr;
}

void PrefStore::Flush() {
    std::lock_guard lock(mutex_);
    WriteQueued();
}

bool PrefStore::WriteQueued() {
    if (!db_) {
        queued_.clear();
        queuedDeleteAll_ = false;
        return true;
    }
    if (queued_.empty() && !queuedDeleteAll_) return true;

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
    return true;
}

}  // namespace engine
