/*
 * Exercises PrefStore, a store of typed int, float and string values kept in a SQLite file,
 * through its public calls and by opening the same file again to see what reached the disk. The
 * usual path is to change values in memory, Flush or Close, then let a second PrefStore read the
 * result. Damage tests first rewrite the bytes or the schema of the file and expect Open to move
 * it aside and carry over the readable rows. Crash tests fork a child that owns the store, wait
 * for its report on a pipe and kill it with SIGKILL. The fixture quiets the log and resets its
 * counters before each test, because many checks rest on the error count.
 */
#include "engine/Log.hpp"
#include "engine/PrefStore.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;
using engine::PrefStore;

namespace {

using Value = std::variant<int, float, std::string>;

// Owns a fresh directory and removes it with everything inside on destruction. Stores that work in
// it should be gone by then, so declare it before them.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer; the
        // string then holds the real name.
        std::string pattern = (fs::temp_directory_path() / "skyline-prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the whole test run.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::string ReadFile(const fs::path& p) {
    // Binary mode keeps each byte as it is. A file that can't be opened gives an empty string, so
    // callers that rely on content check for that themselves.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    // Replaces the old content entirely; an empty string leaves a file of zero bytes.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The type held by the variant picks the setter, and just one of the three matches. A table entry
// written as 3 is therefore stored as an int and 3.0f as a float.
void Set(PrefStore& store, const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int>(&v)) store.SetInt(key, *i);
    if (auto* f = std::get_if<float>(&v)) store.SetFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&v)) store.SetString(key, *s);
}

bool SameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}

// The key reads back as exactly v through its own getter, and as the default
// through the other two.
void ExpectHolds(const PrefStore& store, const std::string& key, const Value& v) {
    SCOPED_TRACE("key '" + key + "'");
    EXPECT_TRUE(store.HasKey(key));
    // These defaults must differ from every value the tests store; otherwise a getter that fell
    // back to its default would look like one that found the key.
    const int intDef = -424242;
    const float floatDef = -4.25f;
    const std::string stringDef = "<default>";
    if (auto* i = std::get_if<int>(&v)) {
        EXPECT_EQ(store.GetInt(key, intDef), *i);
    } else {
        EXPECT_EQ(store.GetInt(key, intDef), intDef);
    }
    if (auto* f = std::get_if<float>(&v)) {
        float got = store.GetFloat(key, floatDef);
        EXPECT_TRUE(SameFloat(got, *f)) << "got " << got << ", want " << *f;
    } else {
        EXPECT_EQ(store.GetFloat(key, floatDef), floatDef);
    }
    if (auto* s = std::get_if<std::string>(&v)) {
        EXPECT_EQ(store.GetString(key, stringDef), *s);
    } else {
        EXPECT_EQ(store.GetString(key, stringDef), stringDef);
    }
}

class PrefStoreTest : public ::testing::Test {
protected:
    // Tests provoke errors on purpose, so the output is silenced. The counts are reset because a
    // test that expects zero errors would otherwise fail on those of an earlier one.
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ResetCounts();
    }
    void TearDown() override { engine::Log::SetQuiet(false); }

    fs::path DbPath() const { return dir_.Path() / "prefs.db"; }

    // As a member it outlives the local stores of a test body, so the directory goes only after
    // they have closed their files.
    TempDir dir_;
};

TEST_F(PrefStoreTest, ValuesRoundTripExactlyAndKeepTheirType) {
    // All 256 byte values, which includes NUL and sequences that are not valid UTF-8.
    std::string allBytes;
    for (int c = 0; c < 256; ++c) allBytes.push_back(static_cast<char>(c));
    // Each entry aims at one way to lose data. "42" must not turn into an int and 3.0f must not
    // come back as the int 3; negZero and nan need SameFloat; embeddedNul and the last key break
    // if a length is taken from a C string; quotes break if text is pasted into SQL. The empty
    // string is a valid key as well as a valid value.
    const std::vector<std::pair<std::string, Value>> entries = {
        {"zero", 0},
        {"intMin", std::numeric_limits<int>::min()},
        {"intMax", std::numeric_limits<int>::max()},
        {"minusOne", -1},
        {"tenth", 0.1f},
        {"negZero", -0.0f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"floatMax", std::numeric_limits<float>::max()},
        {"floatLowest", std::numeric_limits<float>::lowest()},
        {"inf", std::numeric_limits<float>::infinity()},
        {"negInf", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"wholeFloat", 3.0f},
        {"empty", std::string()},
        {"quotes", std::string("it's \"quoted\"'); DROP TABLE prefs; --")},
        {"unicode", std::string("Ünïcødé ✓ 日本語 🚀")},
        {"allBytes", allBytes},
        {"embeddedNul", std::string("a\0b\0", 4)},
        {"digits", std::string("42")},
        {"long", std::string(200000, 'x')},
        {"", std::string("empty key")},
        {"key with 'quotes' and \"more\"; --", 7},
        {"ключ/键/🔑", 1.5f},
        {std::string("nul\0key", 7), 8},
    };

    // Folders that do not exist yet are made.
    const fs::path path = dir_.Path() / "a" / "b" / "prefs.db";
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(path.string()));
        EXPECT_EQ(store.Path(), path.string());
        for (const auto& [key, v] : entries) Set(store, key, v);
        // Served from memory before anything is written.
        for (const auto& [key, v] : entries) ExpectHolds(store, key, v);
        store.Close();
    }
    PrefStore reopened;
    ASSERT_TRUE(reopened.Open(path.string()));
    for (const auto& [key, v] : entries) ExpectHolds(reopened, key, v);
    // The key "nul\0key" cut at its NUL byte would have been stored under "nul".
    EXPECT_FALSE(reopened.HasKey("nul"));
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
}

// A frame is a batch of changes followed by Flush.
struct Op {
    // EraseAll has no key and leaves it empty, which the replay loop relies on. The value counts
    // for Put alone; the other two fill it with 0.
    enum Kind { Put, Erase, EraseAll } kind;
    std::string key;
    Value value;
};
Op Put(std::string k, Value v) { return {Op::Put, std::move(k), std::move(v)}; }
Op Erase(std::string k) { return {Op::Erase, std::move(k), 0}; }
Op EraseAll() { return {Op::EraseAll, "", 0}; }

// expected is the final content after the last frame. A key that some frame mentions but expected
// lacks must be absent from the reopened store.
struct ChangeCase {
    const char* name;
    std::vector<std::vector<Op>> frames;
    std::map<std::string, Value> expected;
};

TEST_F(PrefStoreTest, ChangesAcrossFramesEndAsExpected) {
    // The cases mix deletes and sets within one frame because their order has to survive the
    // batching. With a=1 on disk, erasing a and then putting "x" must end as "x"; a flush that
    // wrote the sets first and the deletes afterwards would lose it. The reverse pair, a=5 and
    // then erase, must end with no key.
    const std::vector<ChangeCase> cases = {
        {"delete one of several",
         {{Put("a", 1), Put("b", 2)}, {Put("c", 3), Erase("a")}},
         {{"b", 2}, {"c", 3}}},
        {"delete all, then set, in one frame",
         {{Put("a", 1), Put("b", 2)}, {EraseAll(), Put("c", 3)}},
         {{"c", 3}}},
        {"set, then delete all, in one frame", {{Put("a", 1)}, {Put("b", 2), EraseAll()}}, {}},
        {"delete, then set again, in one frame",
         {{Put("a", 1)}, {Erase("a"), Put("a", std::string("x"))}},
         {{"a", std::string("x")}}},
        {"set, then delete, in one frame", {{Put("a", 1)}, {Put("a", 5), Erase("a")}}, {}},
        {"type changes", {{Put("a", 1), Put("b", 2.5f)}, {Put("a", 1.5f), Put("b", std::string("s"))}},
         {{"a", 1.5f}, {"b", std::string("s")}}},
        {"delete a missing key", {{Erase("nope"), Put("a", 1)}}, {{"a", 1}}},
        {"last write wins", {{Put("a", 1), Put("a", 2), Put("a", 3)}}, {{"a", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, so no key left by one case can satisfy or spoil the
        // next.
        TempDir dir;
        const std::string path = (dir.Path() / "prefs.db").string();
        // Collects the keys to check, including those that should be gone, which expected alone
        // can't name. Repeats only repeat a check.
        std::vector<std::string> mentioned;
        {
            PrefStore store;
            ASSERT_TRUE(store.Open(path));
            for (const auto& frame : c.frames) {
                for (const auto& op : frame) {
                    if (op.kind == Op::Put) Set(store, op.key, op.value);
                    if (op.kind == Op::Erase) store.DeleteKey(op.key);
                    if (op.kind == Op::EraseAll) store.DeleteAll();
                    if (!op.key.empty()) mentioned.push_back(op.key);
                }
                store.Flush();
            }
        }
        PrefStore reopened;
        ASSERT_TRUE(reopened.Open(path));
        for (const auto& key : mentioned) {
            auto it = c.expected.find(key);
            if (it == c.expected.end()) {
                EXPECT_FALSE(reopened.HasKey(key)) << key;
            } else {
                ExpectHolds(reopened, key, it->second);
            }
        }
    }
}

TEST_F(PrefStoreTest, WritesReachTheFileOnlyAtFlushOrClose) {
    const std::string path = DbPath().string();
    // Memory runs ahead of the file here: after the first Flush both hold a=1, then memory moves
    // on to b=2 without a while the file stays behind. A second store on the same path shows what
    // the file holds.
    PrefStore game;
    ASSERT_TRUE(game.Open(path));
    game.SetInt("a", 1);
    game.Flush();
    game.SetInt("b", 2);
    game.DeleteKey("a");
    {
        PrefStore other;
        ASSERT_TRUE(other.Open(path));
        EXPECT_EQ(other.GetInt("a"), 1);
        EXPECT_FALSE(other.HasKey("b"));
    }
    // Both pending changes, the new b and the removed a, must arrive together with this one call.
    game.Flush();
    {
        PrefStore other;
        ASSERT_TRUE(other.Open(path));
        EXPECT_FALSE(other.HasKey("a"));
        EXPECT_EQ(other.GetInt("b"), 2);
    }
    // Left unflushed on purpose: Close has to write the pending batch itself, first the wipe and
    // then c.
    game.DeleteAll();
    game.SetString("c", "three");
    game.Close();
    EXPECT_FALSE(game.IsOpen());
    EXPECT_EQ(game.GetString("c"), "three");  // still readable after Close
    {
        PrefStore other;
        ASSERT_TRUE(other.Open(path));
        EXPECT_FALSE(other.HasKey("b"));
        EXPECT_EQ(other.GetString("c"), "three");
    }
}

// Per-frame readers skip their look-ups while the version stands still, so every change moves it.
TEST_F(PrefStoreTest, VersionMovesOnEveryChangeAndOnlyThen) {
    PrefStore store;
    ASSERT_TRUE(store.Open(DbPath().string()));
    // One action on the shared store, and whether it should move the version.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool changes;
    };
    // The order matters, as all steps act on one store: "delete" needs the a from the first step,
    // and "delete all" needs the f that is still there. Flushing moves data to disk without
    // changing what a reader sees, so it must leave the version alone.
    const std::vector<Step> steps = {
        {"set", [&] { store.SetInt("a", 1); }, true},
        {"read", [&] { (void)store.GetInt("a"); (void)store.HasKey("a"); }, false},
        {"flush", [&] { store.Flush(); }, false},
        {"idle flush", [&] { store.Flush(); }, false},
        {"set float", [&] { store.SetFloat("f", 2.f); }, true},
        {"delete", [&] { store.DeleteKey("a"); }, true},
        {"delete all", [&] { store.DeleteAll(); }, true},
        {"reopen", [&] { store.Open(DbPath().string()); }, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const uint64_t before = store.Version();
        s.act();
        // Only a difference is demanded, not a direction or a step size, so readers should compare
        // versions for equality.
        EXPECT_EQ(store.Version() != before, s.changes);
    }
    // A set after an idle flush still reaches the file at the next one.
    store.SetString("late", "yes");
    store.Flush();
    PrefStore other;
    ASSERT_TRUE(other.Open(DbPath().string()));
    EXPECT_EQ(other.GetString("late"), "yes");
}

TEST_F(PrefStoreTest, WorksInMemoryWithoutAFile) {
    // A regular file standing where a folder is needed makes it impossible to create prefs.db
    // below it, whatever rights the user has.
    const fs::path blocker = dir_.Path() / "not-a-folder";
    WriteFile(blocker, "x");
    struct Case {
        const char* name;
        // nullopt means Open is not called at all, whereas an empty string is passed to Open and
        // must be refused with an error.
        std::optional<std::string> openPath;
    };
    const std::vector<Case> cases = {
        {"never opened", std::nullopt},
        {"no path", std::string()},
        {"folder is a file", (blocker / "prefs.db").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, or the error from the previous one would satisfy the check below.
        engine::Log::ResetCounts();
        PrefStore store;
        if (c.openPath) {
            EXPECT_FALSE(store.Open(*c.openPath));
            EXPECT_GT(engine::Log::ErrorCount(), 0);
        }
        EXPECT_FALSE(store.IsOpen());
        EXPECT_EQ(store.Path(), "");
        store.SetInt("i", 3);
        store.SetString("s", "text");
        store.SetFloat("gone", 1.f);
        store.DeleteKey("gone");
        // With no file behind the store, Flush has nowhere to write; the values must still be
        // readable afterwards.
        store.Flush();
        ExpectHolds(store, "i", 3);
        ExpectHolds(store, "s", std::string("text"));
        EXPECT_FALSE(store.HasKey("gone"));
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("i"));
        store.Close();
    }
    // The failed Open must not have replaced or altered the file that stood in its way.
    EXPECT_EQ(ReadFile(blocker), "x");
}

TEST_F(PrefStoreTest, FlushBlockedByAnotherWriterKeepsChangesForTheNextFrame) {
    const std::string path = DbPath().string();
    PrefStore game;
    ASSERT_TRUE(game.Open(path));
    game.SetInt("kept", 1);
    game.Flush();

    // Another instance of the game holds the write lock for a while.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write
    // statement, and the flush below would then go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    game.SetInt("a", 2);
    game.DeleteKey("kept");
    // This flush can't get the lock. It has to log an error and keep both the new value and the
    // delete pending.
    game.Flush();
    EXPECT_GT(engine::Log::ErrorCount(), 0);
    EXPECT_EQ(game.GetInt("a"), 2);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Nothing was changed since the failed attempt, so what arrives now can only be the batch that
    // was kept: a=2 and the removal of "kept".
    game.Flush();
    PrefStore reopened;
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.GetInt("a"), 2);
    EXPECT_FALSE(reopened.HasKey("kept"));
}

// Builds a real store file big enough to span many pages, fully checkpointed.
constexpr int kBigStoreKeys = 2000;
// The letter follows from the index, so a row that came back under a neighbour's key is noticed.
// For 1000 it is 1000 % 26 = 12, which gives 100 times 'm'.
std::string BigStoreValue(int i) { return std::string(100, static_cast<char>('a' + i % 26)); }
void MakeBigStore(const fs::path& path) {
    PrefStore store;
    store.Open(path.string());
    for (int i = 0; i < kBigStoreKeys; ++i) store.SetString("key" + std::to_string(i), BigStoreValue(i));
    store.Close();
}

// The big store with SQL of someone else's run on it afterwards.
void MakeBigStoreWith(const fs::path& path, const char* sql) {
    MakeBigStore(path);
    sqlite3* db = nullptr;
    // An ASSERT returns from this helper only; the calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// How many keys of the big store the store holds, each with its exact value (a wrong one fails).
int BigStoreKeysHeld(const PrefStore& store) {
    // A missing key is no failure here. The caller decides how many may be lost, while a key that
    // is present with the wrong text fails at once.
    int held = 0;
    for (int i = 0; i < kBigStoreKeys; ++i) {
        const std::string key = "key" + std::to_string(i);
        if (!store.HasKey(key)) continue;
        EXPECT_EQ(store.GetString(key), BigStoreValue(i)) << key;
        held++;
    }
    return held;
}

// One way to spoil a store file. damage must leave a file that is not empty at the given path.
// With both bounds left at 0, no key of the big store may turn up.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> damage;
    // Keys of the big store that must come back (rows that can still be read), as a range.
    int minSaved = 0;
    int maxSaved = 0;
};

// Keeps test names readable (and stable) in ctest.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the common fixture, so GetParam() hands each run its own damage while
// directory and log setup stay the same.
class PrefStoreDamageTest : public PrefStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefStoreDamageTest, DamagedFileIsMovedAsideAndTheReadableRowsCarryOver) {
    const fs::path path = DbPath();
    GetParam().damage(path);
    // Taken after the damage but before Open, which moves the file away; this is the copy the
    // moved file is compared with later.
    const std::string original = ReadFile(path);
    ASSERT_FALSE(original.empty());
    // SQLite keeps the write-ahead log of a database beside it, under the same name with "-wal"
    // added.
    const bool hadLog = fs::exists(path.string() + "-wal");
    const std::string originalLog = hadLog ? ReadFile(path.string() + "-wal") : "";

    std::vector<std::string> errors;
    // The view is copied into a string, as it need not outlive the call. The sink refers to a
    // local vector, so it has to be taken off before that vector goes away.
    engine::Log::SetSink([&](bool error, std::string_view text) {
        if (error) errors.emplace_back(text);
    });
    int saved = 0;
    {
        PrefStore store;
        EXPECT_TRUE(store.Open(path.string()));
        EXPECT_TRUE(store.IsOpen());
        saved = BigStoreKeysHeld(store);
        EXPECT_GE(saved, GetParam().minSaved);
        EXPECT_LE(saved, GetParam().maxSaved);
        // Shows that the replacement store takes writes; the end of the block closes it, and the
        // value is looked for after reopening.
        store.SetInt("fresh", 5);
    }
    engine::Log::SetSink(nullptr);
    // One line tells what happened and how many keys came through.
    ASSERT_EQ(errors.size(), 1u);
    // The number in the message must equal the count found through the getters, so carrying over a
    // row without reporting it fails too.
    EXPECT_NE(errors[0].find("with the " + std::to_string(saved) + " keys"), std::string::npos) << errors[0];

    const fs::path aside = path.string() + ".damaged-1";
    ASSERT_TRUE(fs::exists(aside));
    // Compared as a bool: printing a few KB of binary helps nobody.
    EXPECT_TRUE(ReadFile(aside) == original) << "the moved copy differs from the damaged file";
    // Its log goes with it, for whoever tries to recover the file.
    if (hadLog) {
        EXPECT_TRUE(ReadFile(aside.string() + "-wal") == originalLog) << "the log was not moved along";
    }

    // The carried rows are in the fresh file, not only in memory.
    engine::Log::ResetCounts();
    PrefStore reopened;
    ASSERT_TRUE(reopened.Open(path.string()));
    EXPECT_EQ(reopened.GetInt("fresh"), 5);
    // The same count as before closing: every rescued row was written to the new file.
    EXPECT_EQ(BigStoreKeysHeld(reopened), saved);
    EXPECT_FALSE(reopened.HasKey("pwned")) << "SQL that came with the file ran";
    EXPECT_EQ(engine::Log::ErrorCount(), 0);
    // The second Open found nothing to repair; otherwise it would have moved this file aside as
    // well.
    EXPECT_FALSE(fs::exists(path.string() + ".damaged-2"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrefStoreDamageTest,
    ::testing::Values(
        DamageCase{"GarbageBytes",
                   [](const fs::path& p) {
                       // A fixed seed gives the same bytes on each run, so a failure can be
                       // repeated.
                       std::mt19937 gen(7);
                       std::string bytes(8192, '\0');
                       for (char& c : bytes) c = static_cast<char>(gen());
                       WriteFile(p, bytes);
                   }},
        DamageCase{"NotSqlite", [](const fs::path& p) { WriteFile(p, "[audio]\nvolume = 0.8\nkey1 = 3\n"); }},
        DamageCase{"SqliteHeaderThenGarbage",
                   [](const fs::path& p) { WriteFile(p, std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a')); }},
        DamageCase{"Truncated",
                   [](const fs::path& p) {
                       MakeBigStore(p);
                       // Half the size plus 100 bytes ends inside a page rather than on a page
                       // boundary. Some rows must survive and some must be lost, hence the range
                       // from 1 to one less than all.
                       fs::resize_file(p, fs::file_size(p) / 2 + 100);
                   },
                   1, kBigStoreKeys - 1},
        DamageCase{"OverwrittenPages",
                   [](const fs::path& p) {
                       MakeBigStore(p);
                       std::string bytes = ReadFile(p);
                       // Covers offsets 12288 to 24575, which are pages 4 to 6 when a page has
                       // 4096 bytes. The first pages stay intact; at least one row must go, and at
                       // most 200.
                       for (size_t i = 3 * 4096; i < 6 * 4096 && i < bytes.size(); ++i) bytes[i] = '\xff';
                       WriteFile(p, bytes);
                   },
                   kBigStoreKeys - 200, kBigStoreKeys - 1},
        DamageCase{"BrokenKeyIndex",
                   [](const fs::path& p) {
                       // Rows intact, index wrecked: reading everything still works,
                       // only a check of the file finds it.
                       MakeBigStore(p);
                       sqlite3* db = nullptr;
                       ASSERT_EQ(sqlite3_open(p.string().c_str(), &db), SQLITE_OK);
                       sqlite3_stmt* st = nullptr;
                       // SQLite lists the first page of each index in its schema table, so the
                       // index can be hit without touching the rows.
                       ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'index'", -1, &st, nullptr), SQLITE_OK);
                       ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
                       const int root = sqlite3_column_int(st, 0);
                       sqlite3_finalize(st);
                       // Closed before the bytes are rewritten, so that no open connection holds
                       // the file while it changes.
                       sqlite3_close(db);
                       std::string bytes = ReadFile(p);
                       // The SQLite header stores the page size at offset 16 as two bytes, high
                       // byte first: 0x10 0x00 gives 16 << 8 | 0 = 4096. The casts keep a byte of
                       // 0x80 or more from turning negative.
                       const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
                       // Page 1 holds the file header and the schema; wrecking it would be another
                       // kind of damage than the one meant here.
                       ASSERT_GT(root, 1);
                       ASSERT_GE(bytes.size(), root * pageSize);
                       // SQLite counts pages from 1, so root 3 with 4096-byte pages covers offsets
                       // 8192 to 12287.
                       for (size_t i = (root - 1) * pageSize; i < root * pageSize; ++i) bytes[i] = '\x07';
                       WriteFile(p, bytes);
                   },
                   kBigStoreKeys, kBigStoreKeys},
        DamageCase{"GarbageWithLogBeside",
                   [](const fs::path& p) {
                       // The log of a store that was never checkpointed, then the main file wrecked.
                       const std::string wal = p.string() + "-wal";
                       std::string log;
                       {
                           PrefStore store;
                           store.Open(p.string());
                           store.SetInt("key1", 1);
                           store.Flush();
                           // Read while the store is still open, because SQLite normally folds the
                           // log into the main file and deletes it when the last connection
                           // closes.
                           log = ReadFile(wal);
                       }
                       ASSERT_FALSE(log.empty());
                       // Written after the store has closed, and the saved log is then put back
                       // beside it. The 0 to 0 range also means that key1, which lives in the log,
                       // must not reappear.
                       WriteFile(p, std::string(4096, '\x33'));
                       WriteFile(wal, log);
                   }},
        // Sound files holding more than the game's table and index: nothing of theirs may run.
        DamageCase{"TriggerOnEverySave",
                   [](const fs::path& p) {
                       // If this trigger came along into the new file, the next insert would add
                       // the key 'pwned', which the test looks for at the end. The rows themselves
                       // are fine, so all of them must carry over.
                       MakeBigStoreWith(p, "CREATE TRIGGER evil AFTER INSERT ON prefs BEGIN "
                                           "INSERT OR REPLACE INTO prefs VALUES('pwned', 0, 1); END");
                   },
                   kBigStoreKeys, kBigStoreKeys},
        DamageCase{"ViewBesideThePrefs",
                   [](const fs::path& p) { MakeBigStoreWith(p, "CREATE VIEW peek AS SELECT key FROM prefs"); },
                   kBigStoreKeys, kBigStoreKeys},
        DamageCase{"PrefsTableOfAnotherShape",
                   [](const fs::path& p) {
                       // Takes the game's writes, but checks each one with SQL of its own.
                       sqlite3* db = nullptr;
                       ASSERT_EQ(sqlite3_open(p.string().c_str(), &db), SQLITE_OK);
                       // The stored text equals BigStoreValue(1): 100 zero bytes give 200 hex
                       // digits, and each "00" becomes one 'b'. The row is readable and counts as
                       // key1, so exactly one key is saved although the table is replaced.
                       EXPECT_EQ(sqlite3_exec(db,
                                              "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                                              "value CHECK (length(value) < 1000)); "
                                              "INSERT INTO prefs VALUES('key1', 2, replace(hex(zeroblob(100)), '00', 'b'))",
                                              nullptr, nullptr, nullptr),
                                 SQLITE_OK);
                       sqlite3_close(db);
                   },
                   1, 1},
        DamageCase{"ForeignDatabase",
                   [](const fs::path& p) {
                       // A sound SQLite file, but its 'prefs' table is someone else's.
                       sqlite3* db = nullptr;
                       ASSERT_EQ(sqlite3_open(p.string().c_str(), &db), SQLITE_OK);
                       // The row says 'key1' but sits in a column called name, and there is no
                       // type or value column to read. Nothing may be taken from it, so the range
                       // stays at 0.
                       EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE prefs(name, score); INSERT INTO prefs VALUES('key1', 3)",
                                              nullptr, nullptr, nullptr),
                                 SQLITE_OK);
                       sqlite3_close(db);
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(PrefStoreTest, OneBadPageLosesOnlyTheRowsOnIt) {
    const fs::path path = DbPath();
    MakeBigStore(path);
    // The page that holds the row of key1000: its key, its type (a one-byte 2), its value.
    std::string bytes = ReadFile(path);
    const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    // SQLite stores the columns of a row back to back, so key, type byte and value form one run of
    // bytes. Searching for all three finds the table row and not the index entry, which holds the
    // key without the value.
    const size_t at = bytes.find("key1000\x02" + BigStoreValue(1000));
    ASSERT_NE(at, std::string::npos);
    // Counted from 0, unlike SQLite's own numbering: an offset of 12388 with 4096-byte pages gives
    // 3, and the loop below overwrites 12288 to 16383.
    const size_t page = at / pageSize;
    // The first page carries the file header; losing that would spoil the whole file, not one page
    // of rows.
    ASSERT_GT(page, 0u);
    for (size_t i = page * pageSize; i < (page + 1) * pageSize; ++i) bytes[i] = '\x07';
    WriteFile(path, bytes);

    PrefStore store;
    ASSERT_TRUE(store.Open(path.string()));
    EXPECT_FALSE(store.HasKey("key1000"));
    // A page holds a few dozen of these rows; everything before and after it comes back.
    EXPECT_GE(BigStoreKeysHeld(store), kBigStoreKeys - 60);
    // Rows go in key order: these sit far from key1000.
    EXPECT_EQ(store.GetString("key5"), BigStoreValue(5));
    // As text, key1000 comes fifth, after key0, key1, key10 and key100, while key999 is the very
    // last key. Finding it shows that reading went on past the broken page to the end.
    EXPECT_EQ(store.GetString("key999"), BigStoreValue(999));
    EXPECT_TRUE(fs::exists(path.string() + ".damaged-1"));
}

TEST_F(PrefStoreTest, ZeroByteFileIsAFreshStoreSaidOnce) {
    const fs::path path = DbPath();
    // A file without a single byte holds nothing to rescue, so it counts as a new store and not as
    // a damaged one.
    WriteFile(path, "");
    std::vector<std::pair<bool, std::string>> said;  // error?, text
    engine::Log::SetSink([&](bool error, std::string_view text) { said.emplace_back(error, std::string(text)); });
    {
        PrefStore store;
        ASSERT_TRUE(store.Open(path.string()));
        store.SetInt("a", 1);
    }
    {
        PrefStore reopened;  // no longer empty: nothing to say
        ASSERT_TRUE(reopened.Open(path.string()));
        EXPECT_EQ(reopened.GetInt("a"), 1);
    }
    engine::Log::SetSink(nullptr);
    // One message over both opens, and a notice rather than an error: the first store wrote data,
    // so the second finds an ordinary file.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_FALSE(said[0].first);
    EXPECT_NE(said[0].second.find("is empty"), std::string::npos) << said[0].second;
    EXPECT_FALSE(fs::exists(path.string() + ".damaged-1"));
}

TEST_F(PrefStoreTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    const fs::path path = DbPath();
    for (int round = 1; round <= 3; ++round) {
        // The text differs per round, so each copy can be told apart. The store of the previous
        // round is already closed when the file is overwritten.
        WriteFile(path, "broken #" + std::to_string(round));
        PrefStore store;
        EXPECT_TRUE(store.Open(path.string()));
    }
    // Checked only after all three rounds, since a later one could still have overwritten an
    // earlier copy.
    for (int round = 1; round <= 3; ++round)
        EXPECT_EQ(ReadFile(path.string() + ".damaged-" + std::to_string(round)), "broken #" + std::to_string(round));
}

// A child process that owns the store and is killed mid-work. It reports
// progress through a pipe as int32 values.
class Child {
public:
    // Runs body in a forked process with the write end of the pipe, while the parent returns at
    // once with the read end. The child works on its own copy of memory, so captured references
    // stay valid but nothing it changes is seen by the parent.
    explicit Child(const std::function<void(int fd)>& body) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            body(fds[1]);
            // Leaves without unwinding. Returning instead would let the child carry on with the
            // rest of the test and delete the parent's temporary directory.
            _exit(0);
        }
        // The parent has to give up its write end. As long as one is open, read never reports the
        // end of the pipe, and Read would hang after the child had died.
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Child() {
        // Makes sure a test that stops at a failed ASSERT leaves no child running.
        if (pid_ > 0) Kill();
        close(fd_);
    }
    // False when the child ended without reporting.
    bool Read(int32_t& value) {
        size_t got = 0;
        auto* p = reinterpret_cast<char*>(&value);
        while (got < sizeof value) {
            // A pipe may deliver fewer bytes than asked for, so the loop collects until all four
            // are there. Zero means the child has closed its end, a negative result an error;
            // value may be partly filled then.
            ssize_t n = read(fd_, p + got, sizeof value - got);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }
    // True when it died of the SIGKILL (and not of something of its own).
    bool Kill() {
        kill(pid_, SIGKILL);
        int status = 0;
        // Waits until the process is really gone, so its files are closed and its locks released
        // before the caller goes on.
        waitpid(pid_, &status, 0);
        // Tells the destructor that there is nothing left to kill. Call Kill once per child: a
        // signal sent to pid -1 goes to every process the user may signal.
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

// Exits when the value can't be sent in full, so the parent sees the end of the pipe instead of
// waiting for a report.
void Report(int fd, int32_t value) {
    if (write(fd, &value, sizeof value) != sizeof value) _exit(3);
}

struct UnflushedCase {
    const char* name;
    // Must not return either: the store would then be destroyed in the normal way and its pending
    // changes could reach the file, which is what the test rules out.
    std::function<void(PrefStore&, int fd)> afterFlush;  // must Report(fd, 1) once done
};

TEST_F(PrefStoreTest, KillAfterFlushKeepsExactlyTheFlushedData) {
    const std::vector<UnflushedCase> cases = {
        {"overwrites and deletes",
         [](PrefStore& s, int fd) {
             for (int i = 0; i < 50; ++i) s.SetInt("k" + std::to_string(i), 2);
             for (int i = 50; i < 60; ++i) s.DeleteKey("k" + std::to_string(i));
             s.SetString("name", "second");
             s.SetInt("extra", 7);
             Report(fd, 1);
             // Keeps the store alive with its changes unflushed until the kill arrives.
             pause();
         }},
        {"delete all",
         [](PrefStore& s, int fd) {
             s.DeleteAll();
             s.SetInt("extra", 7);
             Report(fd, 1);
             pause();
         }},
        {"killed mid-loop of writes",
         [](PrefStore& s, int fd) {
             // Never ends by itself. The report at n = 5000 comes while writing goes on, so the
             // kill can land between any two calls.
             for (int n = 0;; ++n) {
                 s.SetInt("k" + std::to_string(n % 100), 1000 + n);
                 s.SetInt("extra", n);
                 if (n % 7 == 0) s.DeleteKey("name");
                 if (n == 5000) Report(fd, 1);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = (dir.Path() / "prefs.db").string();
        {
            Child child([&](int fd) {
                PrefStore store;
                // The exit closes the pipe, so Read in the parent returns false and the test fails
                // rather than hangs.
                if (!store.Open(path)) _exit(2);
                for (int i = 0; i < 100; ++i) store.SetInt("k" + std::to_string(i), 1);
                store.SetString("name", "first");
                store.SetFloat("f", 0.25f);
                store.Flush();
                c.afterFlush(store, fd);
            });
            int32_t ready = 0;
            // Waits until the unflushed changes have been made; killing earlier could hit the
            // setup or the flush itself.
            ASSERT_TRUE(child.Read(ready));
            ASSERT_TRUE(child.Kill());
        }
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        // A killed owner is no damage: opening its file must work without an error. What the child
        // logged doesn't count here, as it has its own copy of the counter.
        EXPECT_EQ(engine::Log::ErrorCount(), 0);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(store.GetInt("k" + std::to_string(i)), 1) << i;
        EXPECT_EQ(store.GetString("name"), "first");
        EXPECT_EQ(store.GetFloat("f"), 0.25f);
        EXPECT_FALSE(store.HasKey("extra"));
    }
}

TEST_F(PrefStoreTest, KillWhileFlushingLeavesOneWholeBatch) {
    const std::string path = DbPath().string();
    constexpr int kKeys = 50;
    // The highest batch known to be in the file, carried from round to round.
    int32_t reached = 0;
    // Several kills on the same file: each child must also cope with what the
    // previous one left.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            Child child([&](int fd) {
                PrefStore store;
                if (!store.Open(path)) _exit(2);
                for (int32_t n = store.GetInt("batch") + 1;; ++n) {
                    // Each batch wipes everything and writes all keys with the same number. A
                    // batch applied in part would therefore show up as missing keys or mixed
                    // numbers.
                    store.DeleteAll();
                    store.SetInt("batch", n);
                    for (int i = 0; i < kKeys; ++i) store.SetInt("k" + std::to_string(i), n);
                    store.SetString("label", "batch " + std::to_string(n));
                    store.Flush();
                    // Sent only after Flush has returned, so a number on the pipe stands for a
                    // batch that was already written.
                    Report(fd, n);
                }
            });
            // Lets the child finish some 25 batches beyond the last known one before the kill. It
            // keeps flushing meanwhile, so the kill falls at an arbitrary point of its work.
            const int32_t target = reached + 25;
            int32_t n = 0;
            while (n < target) ASSERT_TRUE(child.Read(n));
            ASSERT_TRUE(child.Kill());
            reached = n;
        }
        PrefStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(engine::Log::ErrorCount(), 0);
        // A missing key gives -1, which is below any reached value and fails the check that
        // follows.
        const int batch = store.GetInt("batch", -1);
        // The kill may land after a commit the child had no time to report.
        EXPECT_GE(batch, reached);
        for (int i = 0; i < kKeys; ++i) EXPECT_EQ(store.GetInt("k" + std::to_string(i), -1), batch) << i;
        EXPECT_EQ(store.GetString("label"), "batch " + std::to_string(batch));
        // Takes the number from the file, not from the pipe. If 25 was reported but 27 was
        // committed, the next child starts at 28 and is killed after reporting 52.
        reached = batch;
    }
}

TEST_F(PrefStoreTest, SecondInstanceOnADataDirectoryIsRefusedUntilTheFirstLetsGo) {
    const std::string dir = dir_.Path().string();
    {
        // Both stores live in one process, so the lock has to tell holders apart and not just
        // processes.
        PrefStore first;
        PrefStore second;
        ASSERT_TRUE(first.LockDirectory(dir));
        EXPECT_TRUE(first.LockDirectory(dir));  // again by its holder: still held
        // Clears the count so that the single error expected below belongs to the refused attempt.
        engine::Log::ResetCounts();
        EXPECT_FALSE(second.LockDirectory(dir));
        EXPECT_EQ(engine::Log::ErrorCount(), 1);
        EXPECT_FALSE(second.HoldsDirectoryLock());
        // Close gives up the directory lock even though this store never opened a file.
        first.Close();  // at exit
        EXPECT_TRUE(second.LockDirectory(dir));
    }
    // Destroyed holders let go too.
    PrefStore again;
    EXPECT_TRUE(again.LockDirectory(dir));
    EXPECT_TRUE(again.HoldsDirectoryLock());
}

TEST_F(PrefStoreTest, DirectoryLockHeldByAnotherProcessIsLetGoWhenItDies) {
    const std::string dir = dir_.Path().string();
    // The store lives on the child's stack, and pause keeps it there, so the lock is held until
    // the kill.
    Child holder([&](int fd) {
        PrefStore store;
        if (!store.LockDirectory(dir)) _exit(2);
        Report(fd, 1);
        pause();
    });
    int32_t ready = 0;
    // Without waiting for the report, the parent could ask for the lock before the child had taken
    // it.
    ASSERT_TRUE(holder.Read(ready));

    std::vector<std::string> errors;
    engine::Log::SetSink([&](bool error, std::string_view text) {
        if (error) errors.emplace_back(text);
    });
    PrefStore store;
    EXPECT_FALSE(store.LockDirectory(dir));
    engine::Log::SetSink(nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("another instance"), std::string::npos) << errors[0];
    // The message must name the directory, so that a user can see which one is in use.
    EXPECT_NE(errors[0].find(dir), std::string::npos) << errors[0];

    // Killed without a chance to clean up: the system lets go of the lock, the file stays.
    ASSERT_TRUE(holder.Kill());
    EXPECT_TRUE(fs::exists(dir_.Path() / "skyline.lock"));
    // The file left behind doesn't mean the directory is taken; only a live lock does. The same
    // store that was refused before can simply ask again.
    EXPECT_TRUE(store.LockDirectory(dir));
}

}  // namespace
