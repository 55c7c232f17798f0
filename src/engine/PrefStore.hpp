#pragma once
// Player preferences (settings, unlocks, best scores) kept in one SQLite file.
// Reads come from memory; writes are queued and reach the disk together at the
// next Flush, so a crash never leaves half a frame's changes behind.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefStore {
public:
    PrefStore() = default;
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // The store the game uses. Never destroyed, so late writers at exit are safe;
    // the engine flushes it every frame and closes it on quit.
    static PrefStore& Global();

    // Loads the file (creating it and its folders if needed) and replaces what
    // the store held in memory. A damaged file is moved aside and a fresh store
    // starts with every row that could still be read from it; false only when
    // the file cannot be used at all, and then the store keeps working in memory.
    bool Open(const std::string& filePath);
    // Flushes, then lets go of the file and of the directory lock. The values
    // stay readable in memory.
    void Close();

    // Takes the data directory for this store alone: two instances of the game
    // on one directory would each overwrite the other's saves. An OS lock on
    // "<directory>/skyline.lock", held until Close or UnlockDirectory and let go
    // by the system when the process ends, a crash included. False, with an
    // error naming the directory, only while someone else holds it.
    // `report` (may be empty) is kept in the lock file beside the holder's process id, so
    // a refused instance can tell whether its own report path is the holder's.
    bool LockDirectory(const std::string& directory, const std::string& report = {});
    // After a refused LockDirectory: the holder's report path as it gave it (empty for none).
    const std::string& LockHolderReport() const { return holderReport_; }
    void UnlockDirectory();
    bool HoldsDirectoryLock() const;
    bool IsOpen() const;
    // Empty while no file is open.
    const std::string& Path() const;

    // A key holding another type reads as the default (and keeps its value).
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes every change since the last Flush in one transaction. On failure
    // the changes stay queued for the next try. Nothing queued: returns without locking.
    void Flush();
    // True while a file is open and holds changes it could not take (a full disk, no permission):
    // what the last Flush failed to write.
    bool HasUnsavedChanges() const;
    // Grows on every change of the values held (a set, a delete, a file opened), so
    // per-frame readers can skip their look-ups while it stands still.
    uint64_t Version() const { return version_.load(std::memory_order_acquire); }

private:
    using Value = std::variant<int, float, std::string>;

    void Set(const std::string& key, Value value);
    bool OpenFile();
    int LoadAll();
    void CloseFile();
    void MoveAside(const std::string& why, size_t salvaged);
    bool WriteQueued();

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Value> cache_;
    // Changes since the last Flush: a value to write, or nullopt to delete.
    // Ordered so a flush writes in a stable order.
    std::map<std::string, std::optional<Value>> queued_;
    bool queuedDeleteAll_ = false;
    // Written with the lock held: true while `queued_` or `queuedDeleteAll_` may hold work.
    std::atomic<bool> pending_{false};
    std::atomic<uint64_t> version_{0};

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    int lockFd_ = -1;
    std::string holderReport_;
};

}  // namespace engine
