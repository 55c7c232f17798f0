// The data files' reader against the JSON library it stands in for: the same value, numbers of the
// same kinds to the bit, and the library's own error for text that is not JSON.
#include "engine/Assets.hpp"
#include "engine/Json.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using engine::Json;

// Equal as values and as kinds all the way down (the library's == takes 1 and 1.0 as equal).
bool Same(const Json& a, const Json& b, std::string& where) {
    std::vector<std::pair<const Json*, const Json*>> todo{{&a, &b}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        if (x->type() != y->type()) {
            where = x->dump() + " vs " + y->dump();
            return false;
        }
        if (x->is_object()) {
            if (x->size() != y->size()) return where = "object sizes", false;
            for (auto i = x->begin(), j = y->begin(); i != x->end(); ++i, ++j) {
                if (i.key() != j.key()) return where = i.key() + " vs " + j.key(), false;
                todo.push_back({&*i, &*j});
            }
        } else if (x->is_array()) {
            if (x->size() != y->size()) return where = "list sizes", false;
            for (size_t k = 0; k < x->size(); ++k) todo.push_back({&(*x)[k], &(*y)[k]});
        } else if (x->is_number_float()) {
            const double u = x->get<double>(), v = y->get<double>();
            if (std::memcmp(&u, &v, sizeof u) != 0) return where = x->dump() + " vs " + y->dump(), false;
        } else if (*x != *y) {
            where = x->dump() + " vs " + y->dump();
            return false;
        }
    }
    return true;
}

void ExpectLikeTheLibrary(const std::string& text, const std::string& what) {
    Json expected;
    std::string expectedError;
    try {
        expected = Json::parse(text, nullptr, true, true);
    } catch (const Json::exception& e) {
        expectedError = e.what();
    }
    try {
        const Json got = engine::ParseJsonText(text);
        ASSERT_TRUE(expectedError.empty()) << what << ": read, but the library refuses it: " << expectedError;
        std::string where;
        EXPECT_TRUE(Same(got, expected, where)) << what << ": " << where;
    } catch (const Json::exception& e) {
        EXPECT_EQ(e.what(), expectedError) << what;
    }
}

TEST(JsonRead, EveryShippedFileReadsToTheLibrarysValue) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SKYLINE_ASSETS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        ExpectLikeTheLibrary(ss.str(), entry.path().string());
        ++files;
    }
    EXPECT_GT(files, 100);
}

TEST(JsonRead, EdgesReadAsTheLibraryReadsThem) {
    const std::vector<std::string> cases = {
        // Numbers: kinds, signs, limits, and past them.
        "[0, -0, 1, -1, 0.0, -0.0, 1e2, 1E-2, 2.5e+3, 0.1, 3.4028235e38, 1e-320, 5e-324, 1e-400]",
        "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        "[4294967296, 1e308, 1e309, -1e309, 123456789012345678901234567890]",
        "[01]", "[-]", "[1.]", "[.5]", "[1e]", "[+1]", "[1.5e+]", "[-01]", "[0x10]",
        // Strings and escapes.
        R"({"a": "plain", "b": "q\"b\\s\/b\bf\fn\nr\rt\t", "c": "\u00e9\ud83d\ude00", "d": ""})",
        R"(["caf)" "\xc3\xa9" R"(", "bad )" "\xff" R"("])", "[\"tab\there\"]", R"(["\x"])", "[\"open",
        // Structure: duplicates (the later value), empties, nesting, what may follow.
        R"({"k": 1, "k": {"deep": [1]}, "j": [], "i": {}})", R"({"k": [1, 2], "k": 3})",
        "  [ [ [ ] , { } ] ]  \n", "[1,]", "[1 2]", "{\"a\" 1}", "{\"a\": 1,}", "{1: 2}", "[1]]", "[1] x",
        "", "   ", "nul", "true", "false ", "null", "\"top\"", "42", "[true, false, null, tru]",
        // Comments and a byte-order mark are the library's.
        "// note\n{\"a\": 1 /* inline */}", "\xef\xbb\xbf{\"a\": 1}",
    };
    for (const std::string& c : cases) ExpectLikeTheLibrary(c, c);
    // Runs of spaces of every length around a word of eight, against other blanks, values, the
    // end of the text and inside strings (which keep theirs).
    for (size_t n : {0, 1, 3, 7, 8, 9, 12, 15, 16, 17, 31}) {
        const std::string run(n, ' ');
        const std::vector<std::string> spaced = {
            run + "[1," + run + "\t" + run + "2]" + run,
            "{" + run + "\"a\"" + run + ":" + run + "[\"" + run + "\"]" + run + "," + run + "\"b\":\n" + run + "{}}",
            "[1,\n" + run + "2]", "[\n" + run + "\"v\",\r\n" + run + "{}]", "[1" + run + "x]", "{\"a\":" + run + "}", "[" + run, run, run + "7", "[1]" + run + "]",
        };
        for (const std::string& c : spaced) ExpectLikeTheLibrary(c, "spaced by " + std::to_string(n) + ": " + c);
    }
    // Every byte at every place of a string's first two words.
    for (int byte = 1; byte < 256; ++byte)
        for (size_t at = 0; at < 17; ++at) {
            std::string text = "[\"" + std::string(24, 'a') + "\", \"b\"]";
            text[2 + at] = static_cast<char>(byte);
            ExpectLikeTheLibrary(text, "byte " + std::to_string(byte) + " at " + std::to_string(at));
        }
    const Json nested = Json::parse(R"({"k": [1, -2.5, {"deep": [true, null, "s   p"], "e": []}], "j": {"i": {}}})");
    for (int indent : {2, 4, 12}) ExpectLikeTheLibrary(nested.dump(indent), "indented by " + std::to_string(indent));
    // Nesting far past any stack: neither reader recurses.
    ExpectLikeTheLibrary(std::string(100000, '[') + std::string(100000, ']'), "deep lists");
    ExpectLikeTheLibrary(std::string(100000, '['), "deep open lists");
}

}  // namespace

// A data file on disk reads to the value of its whole text; what is not JSON is refused.
TEST(JsonRead, AFileReadsWholeFromDisk) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("jsonfile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Json big = Json::object();
    for (int i = 0; i < 3000; ++i) big["key" + std::to_string(i)] = {{"x", i * 0.25}, {"name", std::string(i % 40, 'n')}};
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    } cases[] = {
        {"empty.json", "", false},
        {"object.json", "{}", true},
        {"no-newline.json", "[1, 2.5, \"three\"]", true},
        {"pretty.json", big.dump(4) + "\n", true},
        {"cut.json", big.dump(4).substr(0, 5000), false},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        std::ofstream(file, std::ios::binary).write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
        const auto got = engine::Assets::ReadJsonFile(file.string());
        ASSERT_EQ(got != nullptr, c.reads) << c.name;
        std::string where;
        if (got) {
            EXPECT_TRUE(Same(*got, Json::parse(c.text), where)) << c.name << ": " << where;
        }
    }
    fs::remove_all(dir);
}

// Decimals read to the bit what from_chars reads: short ones (the exact multiply or divide) and
// long ones, every place of the point, exponents around the exact range's ends.
TEST(JsonRead, DecimalsReadToTheBitAsFromChars) {
    std::vector<std::string> numbers = {
        "0.1", "0.2", "0.3", "-0.0", "0.0", "0e0", "1e22", "1e23", "1e-22", "1e-23", "9007199254740993.0",
        "123456789012345.6", "12345678901234.56", "999999999999999e22", "999999999999999e-22", "999999999999999e23",
        "0.000000000000000000001", "0.0000000000000000000001", "100000000000000000000000.0", "3.141592653589793",
        "2.718281828459045", "1.7976931348623157e308", "2.2250738585072014e-308", "4.9e-324", "5e-324",
        "0.30000000000000004", "1.00000000000000011102230246251565", "-123.456e-7", "7E+5", "7e-0", "0.5E1",
        "000000000000000000000000000000.0e0"};  // leading zeros are not valid JSON: dropped below
    numbers.pop_back();
    std::mt19937_64 random(20261228);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 20);
        std::string m;
        for (int d = 0; d < digits; ++d) m += static_cast<char>('0' + random() % 10);
        while (m.size() > 1 && m[0] == '0') m.erase(0, 1);
        std::string n = random() % 2 ? "-" : "";
        const size_t point = random() % (m.size() + 1);
        if (point == 0) n += "0." + m;
        else if (point < m.size()) n += m.substr(0, point) + "." + m.substr(point);
        else n += m + ".0";
        if (random() % 3) n += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        numbers.push_back(n);
    }
    std::string text = "[";
    for (size_t i = 0; i < numbers.size(); ++i) text += (i ? "," : "") + numbers[i];
    text += "]";
    const Json got = engine::ParseJsonText(text);
    ASSERT_EQ(got.size(), numbers.size());
    int differ = 0;
    for (size_t i = 0; i < numbers.size() && differ < 10; ++i) {
        double expected = 0;
        std::from_chars(numbers[i].data(), numbers[i].data() + numbers[i].size(), expected);
        ASSERT_TRUE(got[i].is_number_float()) << numbers[i];
        const double v = got[i].get<double>();
        if (std::memcmp(&v, &expected, sizeof v) != 0) {
            ++differ;
            ADD_FAILURE() << numbers[i] << " read " << v << ", from_chars " << expected;
        }
    }
}
