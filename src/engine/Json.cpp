#include "engine/Json.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace engine {
namespace {

// What a byte is inside a string: taken as it is, the closing quote, an escape, or outside the
// plain form (control characters are errors, other bytes need UTF-8 checks: the library's job).
enum : uint8_t { kPlain, kQuote, kEscape, kOther };
constexpr std::array<uint8_t, 256> kStringBytes = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = c < 0x20 || c >= 0x80 ? kOther : kPlain;
    t['"'] = kQuote;
    t['\\'] = kEscape;
    return t;
}();

// JSON's blanks between tokens.
constexpr std::array<bool, 256> kBlank = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\n'] = t['\r'] = t['\t'] = true;
    return t;
}();

// Reads the plain form, or says it cannot (and the library reads the text instead). Iterative,
// so any nesting is safe, as the library's own parser is.
class PlainReader {
public:
    explicit PlainReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool Read(Json& out) {
        Json* slot = &out;
        for (;;) {
            SkipSpace();
            if (p_ == end_) return false;
            // A value into `slot`.
            switch (*p_) {
            case '{':
                ++p_;
                *slot = Json(Json::value_t::object);  // not from an empty initializer list: no checks to make
                SkipSpace();
                if (p_ != end_ && *p_ == '}') {
                    ++p_;
                    break;
                }
                open_.push_back(slot);
                if (!(slot = Key())) return false;
                continue;
            case '[':
                ++p_;
                *slot = Json(Json::value_t::array);
                SkipSpace();
                if (p_ != end_ && *p_ == ']') {
                    ++p_;
                    break;
                }
                open_.push_back(slot);
                {
                    // Most lists are vectors, colours and rotations: one allocation, not three.
                    Json::array_t& list = slot->get_ref<Json::array_t&>();
                    list.reserve(4);
                    slot = &list.emplace_back();
                }
                continue;
            case '"': {
                std::string s;
                if (!String(s)) return false;
                *slot = std::move(s);
                break;
            }
            case 't':
                if (!Literal("true")) return false;
                *slot = true;
                break;
            case 'f':
                if (!Literal("false")) return false;
                *slot = false;
                break;
            case 'n':
                if (!Literal("null")) return false;
                *slot = nullptr;
                break;
            default:
                if (!Number(*slot)) return false;
                break;
            }
            // After a value: the next one of the innermost open list or object, or its close.
            for (;;) {
                SkipSpace();
                if (open_.empty()) return p_ == end_;
                if (p_ == end_) return false;
                Json* top = open_.back();
                const bool object = top->is_object();
                if (*p_ == ',') {
                    ++p_;
                    slot = object ? Key() : &top->get_ref<Json::array_t&>().emplace_back();
                    if (!slot) return false;
                    break;
                }
                if (*p_ != (object ? '}' : ']')) return false;
                ++p_;
                open_.pop_back();
            }
        }
    }

private:
    // Pretty-printed files indent each line with a run of spaces (the gameplay scene is mostly
    // indentation): after a line break they go eight bytes at a time.
    void SkipSpace() {
        constexpr uint64_t kEightSpaces = 0x2020202020202020ull;
        while (p_ != end_ && kBlank[static_cast<unsigned char>(*p_)]) {
            if (*p_++ != '\n') continue;
            uint64_t eight;
            while (end_ - p_ >= 8 && (std::memcpy(&eight, p_, 8), eight == kEightSpaces)) p_ += 8;
        }
    }
    bool Literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }
    // `"key":` of the innermost open object, and the place of its value; a key met again is
    // given the later value, as the library does.
    Json* Key() {
        SkipSpace();
        if (p_ == end_ || *p_ != '"') return nullptr;
        std::string key;
        if (!String(key)) return nullptr;
        SkipSpace();
        if (p_ == end_ || *p_ != ':') return nullptr;
        ++p_;
        auto [it, added] = open_.back()->get_ref<Json::object_t&>().try_emplace(std::move(key));
        if (!added) it->second = Json();
        return &it->second;
    }
    bool String(std::string& out) {
        ++p_;  // the opening quote
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && kStringBytes[static_cast<unsigned char>(*p_)] == kPlain) ++p_;
            out.append(run, p_);
            if (p_ == end_) return false;
            const uint8_t kind = kStringBytes[static_cast<unsigned char>(*p_)];
            if (kind == kQuote) {
                ++p_;
                return true;
            }
            if (kind != kEscape || ++p_ == end_) return false;
            char c;
            switch (*p_) {
            case '"': c = '"'; break;
            case '\\': c = '\\'; break;
            case '/': c = '/'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            default: return false;  // \u: code points and their pairs are the library's
            }
            out.push_back(c);
            ++p_;
        }
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    // A decimal of at most 15 significant digits times a power of ten up to 22 is one correctly
    // rounded multiply or divide of two exact doubles: the nearest double, as from_chars gives.
    // `text` is a number already checked against the grammar; false leaves it to from_chars.
    static bool ShortDecimal(const char* text, const char* end, double& out) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const bool negative = *text == '-';
        const char* q = text + negative;
        uint64_t m = 0;
        int digits = 0, exp10 = 0;
        auto take = [&](char c) {
            if (m == 0 && c == '0') return true;  // leading zeros are not significant
            if (++digits > 15) return false;
            m = m * 10 + static_cast<uint64_t>(c - '0');
            return true;
        };
        for (; q != end && Digit(*q); ++q)
            if (!take(*q)) return false;
        if (q != end && *q == '.') {
            for (++q; q != end && Digit(*q); ++q) {
                if (!take(*q)) return false;
                if (--exp10 < -22) return false;
            }
        }
        if (q != end) {  // the exponent
            ++q;
            const bool down = *q == '-';
            if (*q == '+' || *q == '-') ++q;
            int e = 0;
            for (; q != end; ++q) {
                e = e * 10 + (*q - '0');
                if (e > 1000) return false;
            }
            exp10 += down ? -e : e;
        }
        if (exp10 < -22 || exp10 > 22) return false;
        const double v = static_cast<double>(m);
        out = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
        if (negative) out = -out;
        return true;
    }
    // JSON's grammar for numbers; whole numbers as the library keeps them (unsigned from 0, signed
    // below), others as the nearest double. Whole numbers too large for 64 bits, and doubles out
    // of range, are the library's.
    bool Number(Json& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && Digit(*p_)) ++p_;
        } else {
            return false;
        }
        const char* digitsEnd = p_;
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
            whole = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
            whole = false;
        }
        if (whole) {
            uint64_t v = 0;
            for (const char* d = start + negative; d != digitsEnd; ++d) {
                const uint64_t digit = static_cast<uint64_t>(*d - '0');
                if (v > (UINT64_MAX - digit) / 10) return false;
                v = v * 10 + digit;
            }
            if (!negative) {
                out = static_cast<Json::number_unsigned_t>(v);
            } else {
                if (v > uint64_t(1) << 63) return false;
                out = static_cast<Json::number_integer_t>(v == uint64_t(1) << 63 ? INT64_MIN : -static_cast<int64_t>(v));
            }
            return true;
        }
        double d = 0;
        if (ShortDecimal(start, p_, d)) {
            out = d;
            return true;
        }
        const auto [ptr, ec] = std::from_chars(start, p_, d);
        if (ec != std::errc() || ptr != p_ || !std::isfinite(d)) return false;
        out = d;
        return true;
    }

    const char* p_;
    const char* end_;
    std::vector<Json*> open_;  // the lists and objects being filled, outermost first
};

}  // namespace

Json ParseJsonText(std::string_view text) {
    Json out;
    if (PlainReader(text).Read(out)) return out;
    return Json::parse(text.begin(), text.end(), nullptr, true, true);
}

}  // namespace engine
