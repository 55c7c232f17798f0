// Poses and colours written to JSON are what the library's own forms make: the same keys, the
// same kinds of number, the same digits.
#include "engine/Json.hpp"
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace engine;

namespace {

// Equal as text, and every number a double, as the library's forms give them.
void ExpectSameJson(const Json& got, const Json& expected, const std::string& what) {
    // Text is compared first because it shows differences in key names, digits and the sign of
    // zero.
    EXPECT_EQ(got.dump(), expected.dump()) << what;
    EXPECT_EQ(got.type(), expected.type()) << what;
    // Sizes must agree before the loop, which advances both iterators but tests only the first for
    // its end.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (auto g = got.begin(), e = expected.begin(); g != got.end(); ++g, ++e) {
        EXPECT_TRUE(g->is_number_float()) << what;
        EXPECT_EQ(g->type(), e->type()) << what;
    }
}

}  // namespace

TEST(FieldWrite, PosesAndColoursWriteAsTheLibrarysFormsDo) {
    const float big = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
    // The rows cover negative zero, the largest and smallest floats, and fractions that are
    // inexact in binary: 0.1f widened to double is written as 0.10000000149011612, not 0.1.
    const std::vector<std::vector<float>> values = {
        {0.f, 0.f, 0.f, 1.f}, {-0.f, 0.5f, -1.5f, 0.1f}, {big, -big, tiny, -tiny}, {1e-20f, 3.14159265f, 2.f / 3, 1e7f},
    };
    for (const auto& v : values) {
        const std::string what = Json(v).dump();
        // Each write starts from a different kind of value (text, an object, a number, null), so
        // the writer has to replace what was there.
        Json out = "something before";
        Quaternion q;
        q.x = v[0];
        q.y = v[1];
        q.z = v[2];
        q.w = v[3];
        WriteField(q, out, {});
        // A rotation becomes an object with named keys, while colours and vectors become plain
        // lists.
        ExpectSameJson(out,
                       Json{{"x", static_cast<double>(v[0])}, {"y", static_cast<double>(v[1])},
                            {"z", static_cast<double>(v[2])}, {"w", static_cast<double>(v[3])}},
                       "rotation " + what);
        Json list = Json::array();
        for (float f : v) list.push_back(static_cast<double>(f));
        out = Json::object();
        WriteField(Color(v[0], v[1], v[2], v[3]), out, {});
        ExpectSameJson(out, list, "colour " + what);
        out = 5;
        WriteField(Vector3(v[0], v[1], v[2]), out, {});
        // Dropping the last number turns the four expected for the colour into the vector's three,
        // and later into two.
        list.erase(3);
        ExpectSameJson(out, list, "vector " + what);
        out = nullptr;
        WriteField(Vector2(v[0], v[1]), out, {});
        list.erase(2);
        ExpectSameJson(out, list, "vector2 " + what);
    }
}
