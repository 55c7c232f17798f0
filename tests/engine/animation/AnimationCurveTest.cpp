/*
 * Checks keyframe curves from three sides: evaluating curves built in code, editing keys, and
 * reading curves from JSON text or a template. The JSON tests go through FromJson, which starts
 * from a flat curve at -7, so a refused read shows up as -7 and the warning count tells whether it
 * was reported. CurveHolder takes the same reading into a component's fields. The warning checks
 * rely on the fixture's SetUp having reset the log counts.
 */
#include "AnimationTestSupport.hpp"

#include "engine/animation/AnimationCurve.hpp"

#include <limits>

using namespace engine;
using namespace animtest;

namespace {

// The defaults are chosen to stand apart from the template's data: falloff drops from 1 to 0, and
// broken is a flat 0.5.
class CurveHolder : public Component {
    SKY_COMPONENT(CurveHolder, Component)
public:
    AnimationCurve falloff = AnimationCurve::Linear(0, 1, 1, 0);
    AnimationCurve broken = AnimationCurve::Constant(0, 1, 0.5f);
};
SKY_DEFINE_COMPONENT(CurveHolder) {
    r.Field("falloff", &CurveHolder::falloff);
    r.Field("broken", &CurveHolder::broken);
}

// ReadField fills c in place, so a value it refuses leaves the flat -7 curve for the caller to
// see. The bad texts used below are all well-formed JSON and wrong only in shape, so they get past
// the parse and reach ReadField.
AnimationCurve FromJson(const char* text) {
    AnimationCurve c = AnimationCurve::Constant(0, 1, -7.f);  // marks "unchanged"
    // Reports are once per file and place: a file name per read keeps them apart.
    static int reads = 0;
    LoadContext ctx;
    ctx.file = "curve" + std::to_string(++reads) + ".json";
    ReadField(c, Json::parse(text), ctx);
    return c;
}

}  // namespace

class AnimationCurveTest : public AnimationTest {};

TEST_F(AnimationCurveTest, EvaluatesHermiteSegmentsAndClampsOutsideTheKeys) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t;
        float expected;
    };
    // The Hermite numbers by hand: ease quarter is 3t^2 - 2t^3 at 0.25, so 0.1875 - 0.03125 =
    // 0.15625. At a midpoint the out tangent weighs 0.125, so a tangent of 2 lifts 0.5 to 0.75.
    // Tangents are slopes per unit of time: over a span of 2 a tangent of 1 counts double, giving
    // 0.125 * 2 = 0.25.
    const Case cases[] = {
        {"linear inside", AnimationCurve::Linear(0, 0, 1, 2), 0.25f, 0.5f},
        {"linear before", AnimationCurve::Linear(0, 0, 1, 2), -1.f, 0.f},
        {"linear after", AnimationCurve::Linear(0, 0, 1, 2), 3.f, 2.f},
        {"linear on a wide span", AnimationCurve::Linear(2, 10, 4, 20), 3.f, 15.f},
        {"ease midpoint", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"out tangent only", AnimationCurve({Keyframe(0, 0, 0, 2), Keyframe(1, 1, 0, 0)}), 0.5f, 0.75f},
        {"tangents scale with the span", AnimationCurve({Keyframe(0, 0, 0, 1), Keyframe(2, 0, 0, 0)}), 1.f, 0.25f},
        {"middle key", AnimationCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)}), 1.f, 1.f},
        {"second segment", AnimationCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)}), 1.5f, 0.5f},
        {"after three keys", AnimationCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0)}), 5.f, 0.f},
        {"step holds the left key", AnimationCurve({Keyframe(0, 0, 0, inf), Keyframe(1, 1)}), 0.99f, 0.f},
        {"step reaches the right key", AnimationCurve({Keyframe(0, 0, 0, inf), Keyframe(1, 1)}), 1.f, 1.f},
        {"constant", AnimationCurve::Constant(0, 1, 0.7f), 0.3f, 0.7f},
        {"keys given out of order", AnimationCurve({Keyframe(1, 2), Keyframe(0, 0)}), 0.f, 0.f},
        {"one key", AnimationCurve({Keyframe(0.5f, 3)}), 0.f, 3.f},
        {"no keys", AnimationCurve(), 0.5f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f);
    }
}

TEST_F(AnimationCurveTest, KeysStayInTimeOrder) {
    AnimationCurve c;
    // AddKey returns the index where the key landed, so time 0 added after time 1 also gets 0,
    // pushing the older key to index 1.
    EXPECT_EQ(c.AddKey(1, 1), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(0.5f, 2), 1);
    EXPECT_EQ(c.AddKey(0.5f, 9), -1);  // a key already sits there
    ASSERT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c[1].value, 2.f);
    c.SmoothTangents(1);
    EXPECT_FLOAT_EQ(c[1].outTangent, 1.f);  // slope from (0,0) to (1,1)
    c.RemoveKey(1);
    // Only (0,0) and (1,1) are left. Equal tangents at both ends cancel out at the midpoint, which
    // leaves 0.5.
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5f);
}

TEST_F(AnimationCurveTest, DataFormsReadAndBadDataKeepsTheDefault) {
    EXPECT_NEAR(FromJson("[[0, 0], [1, 1, 0, 0], {\"time\": 2, \"value\": 0}]").Evaluate(1.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(FromJson("{\"keys\": [[0, 0, 0, 2], [1, 1, 0, 0]]}").Evaluate(0.5f), 0.75f, 1e-5f);
    EXPECT_NEAR(FromJson("{\"linear\": [0, 0, 1, 2]}").Evaluate(0.5f), 1.f, 1e-5f);
    EXPECT_NEAR(FromJson("{\"easeInOut\": [0, 0, 1, 1]}").Evaluate(0.25f), 0.15625f, 1e-5f);
    EXPECT_NEAR(FromJson("[[1, 2], [0, 0]]").Evaluate(0.5f), 1.f, 0.5f);  // sorted on read
    EXPECT_EQ(Log::WarningCount(), 0);

    const char* bad[] = {"[[0]]", "[[0, 1, 2]]", "\"steep\"", "{\"spline\": []}", "[{\"time\": 0}]",
                         "{\"linear\": [0, 1]}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Counted anew for each text, so every bad form has to add a warning of its own.
        int before = Log::WarningCount();
        EXPECT_FLOAT_EQ(FromJson(text).Evaluate(0.5f), -7.f);
        EXPECT_GT(Log::WarningCount(), before);
    }

    // A component's curve field from a template; the bad one keeps its constructor default.
    GameObject* go = Assets::Instantiate("CurveUser");
    ASSERT_NE(go, nullptr);
    auto* holder = go->GetComponent<CurveHolder>();
    // The constructor's falloff would give 0 at both times, so 2 and 4 can only come from the
    // template; 9 lies past the last key and gets its value.
    EXPECT_NEAR(holder->falloff.Evaluate(1.f), 2.f, 1e-5f);
    EXPECT_NEAR(holder->falloff.Evaluate(9.f), 4.f, 1e-5f);
    EXPECT_FLOAT_EQ(holder->broken.Evaluate(0.5f), 0.5f);
}
