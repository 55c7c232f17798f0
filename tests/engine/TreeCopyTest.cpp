// A live object tree copied by Assets::CopyTree must be what building its written node makes
// (WriteTree, then BuildObjects): the same objects in the same order, the same fields and
// references, the same reports with their places, and the same hooks in the same order.
#include "SceneDataFiles.hpp"

#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Reflect.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"

#include <array>
#include <functional>
#include <limits>
#include <map>

using namespace engine;

namespace {
struct CopyReach {
    SKY_RECORD(CopyReach)
public:
    float near = 0, far = 10;
};

class CopyProbe : public Component {
    SKY_COMPONENT(CopyProbe, Component)
public:
    std::string label = "?";
    float range = 1;
    int count = 0;
    Vector3 offset{0, 0, 0};
    Quaternion turn{1, 0, 0, 0};
    CopyReach reach;
    Ref<GameObject> target;
    Ref<Transform> part;
    std::vector<Ref<GameObject>> marks;
    void Awake() override { Journal().push_back("awake " + label); }
    void OnEnable() override { Journal().push_back("enable " + label); }
};

// Derived, with a field named like one of its base's: the written node keeps the derived one.
class CopyWideProbe final : public CopyProbe {
    SKY_COMPONENT(CopyWideProbe, CopyProbe)
public:
    double range = 2;
    std::string extra = "wide";
};

enum class CopyMode { Slow, Fast };
enum class CopyRaw { Zero };  // no names registered: written as its number

// One field of each kind: most are copied without the JSON when their value allows, the rest
// (a template by name, references) always take the JSON way.
class CopyKinds final : public Component {
    SKY_COMPONENT(CopyKinds, Component)
public:
    bool flag = false;
    uint64_t big = 1;
    uint8_t small = 2;
    float ratio = 0.5f;
    double precise = 0.25;
    std::string text = "plain";
    CopyMode mode = CopyMode::Slow;
    CopyRaw raw = CopyRaw::Zero;
    Vector2 size{1, 2};
    Vector4 edge{1, 2, 3, 4};
    Color tint{0.5f, 0.5f, 0.5f, 1};
    Quaternion spin{1, 0, 0, 0};
    std::vector<float> weights;
    std::vector<CopyReach> stops;
    std::array<int, 3> slots{1, 2, 3};
    float limit = 1;  // taken only when not negative
    std::map<std::string, float> table;
    TemplateRef next;
};

// A field named like a component node's own key ("id"): written under "fields".
class CopyNamed final : public Component {
    SKY_COMPONENT(CopyNamed, Component)
public:
    std::string id = "none";
    void Awake() override { Journal().push_back("awake named " + id); }
};
}  // namespace

SKY_DEFINE_RECORD(CopyReach) {
    r.Field("near", &CopyReach::near);
    r.Field("far", &CopyReach::far);
}
SKY_DEFINE_COMPONENT(CopyProbe) {
    r.Field("label", &CopyProbe::label);
    r.Field("range", &CopyProbe::range);
    r.Field("count", &CopyProbe::count);
    r.Field("offset", &CopyProbe::offset);
    r.Field("turn", &CopyProbe::turn);
    r.Field("reach", &CopyProbe::reach);
    r.Field("target", &CopyProbe::target);
    r.Field("part", &CopyProbe::part);
    r.Field("marks", &CopyProbe::marks);
}
SKY_DEFINE_COMPONENT(CopyWideProbe) {
    r.Field("range", &CopyWideProbe::range);
    r.Field("extra", &CopyWideProbe::extra);
}
SKY_DEFINE_COMPONENT(CopyNamed) { r.Field("id", &CopyNamed::id); }
SKY_DEFINE_COMPONENT(CopyKinds) {
    RegisterEnum<CopyMode>({{"Slow", CopyMode::Slow}, {"Fast", CopyMode::Fast}});
    r.Field("flag", &CopyKinds::flag);
    r.Field("big", &CopyKinds::big);
    r.Field("small", &CopyKinds::small);
    r.Field("ratio", &CopyKinds::ratio);
    r.Field("precise", &CopyKinds::precise);
    r.Field("text", &CopyKinds::text);
    r.Field("mode", &CopyKinds::mode);
    r.Field("raw", &CopyKinds::raw);
    r.Field("size", &CopyKinds::size);
    r.Field("edge", &CopyKinds::edge);
    r.Field("tint", &CopyKinds::tint);
    r.Field("spin", &CopyKinds::spin);
    r.Field("weights", &CopyKinds::weights);
    r.Field("stops", &CopyKinds::stops);
    r.Field("slots", &CopyKinds::slots);
    r.Field("limit", &CopyKinds::limit,
            +[](const float& v) -> std::string { return v < 0 ? "a limit cannot be negative" : ""; });
    r.Field("table", &CopyKinds::table);
    r.Field("next", &CopyKinds::next);
}

namespace {
// A rig whose parts reach inside themselves, up to the rig and across to a sibling part.
constexpr const char* kRig = R"({"format": 1, "name": "Rig", "id": "rig",
  "components": [{"type": "CopyProbe", "label": "rig"}],
  "children": [
    {"name": "Arm", "id": "arm", "layer": 9, "position": [0.25, 1.5, -2], "rotation": [10, 33.3, 0.1],
     "scale": [1, 2, 0.5],
     "components": [
       {"type": "CopyProbe", "label": "arm", "range": 4.5, "count": -3, "offset": [1, 2, 3], "turn": [0, 45.5, 12],
        "reach": {"near": 0.5, "far": 7}, "target": "@hand", "part": "@Arm/Hand", "marks": ["@hand", "@arm", null]},
       {"type": "CopyWideProbe", "label": "wide", "range": 0.1, "enabled": false, "target": "@rig"},
       {"type": "CopyProbe", "label": "second", "target": "@leg", "part": "@Rig/Leg"}],
     "children": [
       {"name": "Hand", "id": "hand", "components": [{"type": "CopyProbe", "label": "hand", "target": "@arm"}],
        "children": [{"name": "Finger", "active": false, "components": [{"type": "CopyProbe", "label": "finger"}]}]},
       {"name": "Sleeve", "tag": "Cloth", "components": [{"type": "CopyProbe", "label": "sleeve", "enabled": false}]}]},
    {"name": "Leg", "id": "leg", "components": [{"type": "CopyProbe", "label": "leg"}]},
    {"name": "Badge", "components": [{"type": "CopyNamed", "fields": {"id": "badge-7"}},
                                      {"type": "CopyProbe", "label": "badge", "target": "@rig"}]}]})";

class TreeCopyTest : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        files.Write("templates/Rig.json", kRig);
        rig = Assets::Instantiate("Rig");
        ASSERT_NE(rig, nullptr);
        Journal().clear();
        said.clear();
    }
    // Everything a copy leaves behind: its tree as data, the objects made (names in order), the
    // probes made (labels in order), the hook calls and the reports.
    // Reports are said once per file and place, so each way names its own file; `file` is cut off.
    std::string Made(GameObject* copy, const std::string& file, size_t objectsBefore, size_t probesBefore) {
        std::string out;
        if (copy) {
            Json tree;
            Assets::WriteTree(copy, tree);
            out += tree.dump() + "\n";
            out += copy->transform()->parent() ? "under a parent\n" : "a root\n";
            out += "scene " + std::to_string(copy->scene().handle) + "\n";
        }
        out += "objects " + std::to_string(Runtime::Get().ObjectCount() - objectsBefore) + ":";
        const auto& probes = CopyProbe::StaticType().instances;
        for (size_t i = probesBefore; i < probes.size(); ++i) {
            auto* p = static_cast<CopyProbe*>(probes[i]);
            out += " " + p->gameObject()->name + "/" + p->label;
            // Where its references point, by object (the copy's own objects, not the source's).
            if (p->target)
                out += "->" + p->target->name + (copy && p->target->transform()->root() == copy->transform() ? "" : "(out)");
        }
        out += "\nhooks:";
        for (auto& h : Journal()) out += " " + h;
        out += "\nsaid:";
        for (auto& m : said) out += "\n  " + (m.rfind(file + ": ", 0) == 0 ? m.substr(file.size() + 2) : "elsewhere: " + m);
        Journal().clear();
        said.clear();
        return out;
    }
    std::string OldWay(GameObject* source) {
        const size_t objects = Runtime::Get().ObjectCount(), probes = CopyProbe::StaticType().instances.size();
        Json list = Json::array();
        Assets::WriteTree(source, list.emplace_back());
        const std::string file = source->name + " copy " + std::to_string(++copies);
        auto roots = Assets::BuildObjects(list, file, source->scene().handle);
        return Made(roots.empty() ? nullptr : roots.front(), file, objects, probes);
    }
    std::string NewWay(GameObject* source) {
        const size_t objects = Runtime::Get().ObjectCount(), probes = CopyProbe::StaticType().instances.size();
        const std::string file = source->name + " copy " + std::to_string(++copies);
        GameObject* copy = Assets::CopyTree(source, file, source->scene().handle);
        return Made(copy, file, objects, probes);
    }
    GameObject* rig = nullptr;
    int copies = 0;
};

TEST_F(TreeCopyTest, ACopyIsWhatBuildingItsWrittenTreeMakes) {
    struct Case {
        const char* path;  // from the rig; empty: the rig itself
        const char* why;
    };
    const Case cases[] = {
        {"", "the whole rig: ids gone, references by path, a field named like a node key"},
        {"Arm", "layers, poses, a record, lists, a derived field, a disabled component, references out of the copy"},
        {"Arm/Hand", "an inactive child with its own probe"},
        {"Arm/Sleeve", "a tag and a disabled component"},
        {"Leg", "one object"},
        {"Badge", "a field written under \"fields\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.why);
        GameObject* source = *c.path ? rig->transform()->Find(c.path)->gameObject() : rig;
        const std::string old = OldWay(source);
        const std::string made = NewWay(source);
        EXPECT_EQ(made, old);
    }
}

TEST_F(TreeCopyTest, ACopyMadeWhileObjectsAreBuiltWaitsForTheirHooksAndOneOfAChangedTreeCopiesTheChange) {
    GameObject* arm = rig->transform()->Find("Arm")->gameObject();
    arm->GetComponent<CopyProbe>()->label = "changed";
    arm->GetComponent<CopyProbe>()->range = 99;
    arm->transform()->Find("Sleeve")->gameObject()->SetActive(false);
    Destroy(arm->transform()->Find("Hand")->gameObject());  // on its way out: left out of both
    EXPECT_EQ(NewWay(arm), OldWay(arm));

    // Inside a batch of builds the copy's hooks wait for the batch, as a built node's do.
    Runtime& rt = Runtime::Get();
    rt.deferActivation = true;
    const std::string old = OldWay(arm);
    const std::string made = NewWay(arm);
    rt.deferActivation = false;
    EXPECT_EQ(made, old);
    EXPECT_EQ(made.find("awake"), std::string::npos) << made;
}

TEST_F(TreeCopyTest, TheObjectCapHoldsForACopy) {
    Assets::SetObjectCap(3);
    const std::string old = OldWay(rig);
    const std::string made = NewWay(rig);
    Assets::SetObjectCap(0);
    EXPECT_EQ(made, old);
    EXPECT_NE(made.find("objects[0].children[0].children[0].children[0]: more than 3 objects in one build"),
              std::string::npos)
        << made;
}

TEST_F(TreeCopyTest, EachFieldKindCopiesAsItsWrittenValueLoadsBack) {
    // Which codecs copy without the JSON at all: plain values and lists and records of them.
    const std::pair<const char*, bool> direct[] = {
        {"flag", true},    {"big", true},     {"small", true},   {"ratio", true},   {"precise", true},
        {"text", true},    {"mode", true},    {"raw", true},     {"size", true},    {"edge", true},
        {"tint", true},    {"spin", true},    {"weights", true}, {"stops", true},   {"slots", true},
        {"limit", true},   {"table", true},   {"next", false},
    };
    for (auto [name, copies] : direct) EXPECT_EQ(static_cast<bool>(CopyKinds::StaticType().FindField(name)->copy), copies) << name;
    EXPECT_TRUE(CopyProbe::StaticType().FindField("reach")->copy);
    EXPECT_FALSE(CopyProbe::StaticType().FindField("target")->copy);
    EXPECT_FALSE(CopyProbe::StaticType().FindField("marks")->copy);

    files.Write("templates/Kinds.json", R"({"name": "Kinds", "components": [{"type": "CopyKinds"}],
      "children": [{"name": "Inner", "components": [{"type": "CopyKinds"}, {"type": "CopyProbe", "label": "inner"}]}]})");
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* why;
        std::function<void(CopyKinds&)> set;
    };
    const Case cases[] = {
        {"the defaults", [](CopyKinds&) {}},
        {"plain values at their edges",
         [](CopyKinds& k) {
             k.flag = true;
             k.big = std::numeric_limits<long long>::max();
             k.small = 255;
             k.ratio = -0.0f;
             k.precise = 1e-310;  // below the normal doubles
             k.text = "with \"quotes\" and \u00e9";
             k.mode = CopyMode::Fast;
             k.raw = static_cast<CopyRaw>(-7);
             k.size = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::denorm_min()};
             k.edge = {0.1f, 0.2f, 0.3f, 0.4f};
             k.tint = {2.5f, -1, 0.333f, 0};  // a colour is not clamped
             k.spin = Quaternion(0.5f, -0.5f, 0.5f, 0.5f);
             k.weights = {1.5f, -2, 1e-40f};
             k.stops = {CopyReach{}, CopyReach{}};
             k.stops[1].far = 3.25f;
             k.slots = {-1, 0, 1 << 30};
             k.limit = 0;
             k.table = {{"a", 1}, {"b", 2}};
             k.next.name = "Rig";
         }},
        {"values the read refuses: the JSON way reports them and keeps the new one's own",
         [nan, inf](CopyKinds& k) {
             k.big = std::numeric_limits<uint64_t>::max();
             k.ratio = nan;
             k.precise = -std::numeric_limits<double>::infinity();
             k.mode = static_cast<CopyMode>(5);  // no name and names are registered
             k.size.y = inf;
             k.edge.w = nan;
             k.tint.a = nan;
             k.spin = Quaternion(0, 0, 0, 0);
             k.limit = -1;
             k.table = {{"a", 1}, {"b", nan}};
             // The object's own keys too: a layer past the last, a position that is not finite.
             k.gameObject()->layer = 40;
             k.transform()->SetLocalPosition({0, nan, 0});
         }},
        {"values the read changes or a list with one refused element",
         [nan](CopyKinds& k) {
             k.spin = Quaternion(2, 0, 0, 0);  // scaled to unit length by the read
             k.weights = {1, nan, 3};
             k.stops = {CopyReach{}};
             k.stops[0].near = nan;
             k.transform()->SetLocalRotation(Quaternion(0, 0, 3, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameObject* source = Assets::Instantiate("Kinds");
        ASSERT_NE(source, nullptr);
        c.set(*source->GetComponent<CopyKinds>());
        c.set(*source->transform()->Find("Inner")->gameObject()->GetComponent<CopyKinds>());
        Journal().clear();
        said.clear();
        const std::string old = OldWay(source);
        const std::string made = NewWay(source);
        EXPECT_EQ(made, old);
        Destroy(source);
    }
}

}  // namespace
