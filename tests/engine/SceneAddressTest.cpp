// Addressing inside scene data: component ids, the n-th component of a type, the file
// format version, and every field read back by name.
#include "EngineTestSupport.hpp"
#include "SceneDataFiles.hpp"

#include "engine/Json.hpp"
#include "engine/Reflect.hpp"
#include "engine/SceneManager.hpp"

using namespace engine;

namespace {

// The slot tells the wheels of a car apart after loading; -1 marks one whose data names no slot.
class Wheel : public Component {
    SKY_COMPONENT(Wheel, Component)
public:
    int slot = -1;
    float grip = 1.f;
};
SKY_DEFINE_COMPONENT(Wheel) {
    r.Field("slot", &Wheel::slot);
    r.Field("grip", &Wheel::grip);
}

// Holds one of each reference form under test: a component, an object, and a list of components.
class Driver : public Component {
    SKY_COMPONENT(Driver, Component)
public:
    Ref<Wheel> wheel;
    Ref<GameObject> car;
    std::vector<Ref<Wheel>> wheels;
};
SKY_DEFINE_COMPONENT(Driver) {
    r.Field("wheel", &Driver::wheel);
    r.Field("car", &Driver::car);
    r.Field("wheels", &Driver::wheels);
}

// Each slot equals the component's index, so the slot a reference reaches proves the index it
// used. The tests add to this text by replacing its last "]}", so it must go on ending with the
// components list.
const char* kCar = R"({"format": 1, "name": "Car", "components": [
    {"type": "Wheel", "slot": 0}, {"type": "Wheel", "slot": 1}, {"type": "Wheel", "slot": 2, "id": "rearLeft"},
    {"type": "Wheel", "slot": 3}]})";

using SceneAddressTest = SceneFileTest;

// Each row: a reference text from a Driver on the car and the wheel slot it must reach.
TEST_F(SceneAddressTest, ReferencesReachTheNthComponentOrANamedOne) {
    struct Case {
        const char* ref;
        int slot;  // -1: no wheel, reported
        const char* says;
    };
    // An object reference in a Wheel field takes the object's first Wheel, so "@Car" gives slot 0.
    // "@Car#Driver" does reach a component, but not one of the field's type, and is reported for
    // that reason.
    const Case cases[] = {
        {"@Car", 0, nullptr},
        {"@Car#Wheel", 0, nullptr},
        {"@Car#Wheel[0]", 0, nullptr},
        {"@Car#Wheel[3]", 3, nullptr},
        {"@rearLeft", 2, nullptr},
        {"{\"ref\": \"Car#Wheel[1]\"}", 1, nullptr},
        {"@Car#Wheel[4]", -1, "Car has 4 Wheel"},
        {"@Car#Wheel[x]", -1, "bad component index"},
        {"@Car#Wheel[1", -1, "bad component index"},
        {"@Car#Tyre", -1, "unknown component type Tyre"},
        {"@Car#Driver", -1, "no component of the wanted type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        // The fixture gathers messages for the whole test, so each row starts from none.
        said.clear();
        Log::ResetCounts();
        // A row that starts with a brace is already JSON; the others need quotes.
        std::string ref = c.ref[0] == '{' ? c.ref : "\"" + std::string(c.ref) + "\"";
        std::string car = kCar;
        // The closing "]}" gives way to a comma, the Driver and a new "]}". The Driver follows
        // four wheels, so its place in reports is components[4].
        car.replace(car.rfind("]}"), 2, R"(, {"type": "Driver", "wheel": )" + ref + R"(, "car": "@rearLeft"}]})");
        // Rewriting the same file is enough, since Write makes the index read it again and the
        // previous row's Car is not reused.
        files.Write("templates/Car.json", car);
        GameObject* go = Assets::Instantiate("Car");
        ASSERT_NE(go, nullptr);
        auto* d = go->GetComponent<Driver>();
        EXPECT_EQ(d->car.get(), go);  // a component id reached from an object reference gives its object
        if (c.slot < 0) {
            // A failed reference leaves the field null; the object is still built.
            EXPECT_FALSE(d->wheel);
            EXPECT_TRUE(Said({"Car.json: components[4].wheel: "})) << (said.empty() ? "" : said[0]);
            EXPECT_TRUE(Said({c.says})) << (said.empty() ? "" : said[0]);
        } else {
            ASSERT_TRUE(d->wheel);
            EXPECT_EQ(d->wheel->slot, c.slot);
            EXPECT_EQ(Log::WarningCount(), 0) << (said.empty() ? "" : said[0]);
        }
        // The frame lets the destruction finish before the next row builds another Car.
        Destroy(go);
        Frames(1);
    }
}

// A template's paths from its root by name hold wherever it is built: on its own, under a parent
// (a pool's container), or as a child of another template.
TEST_F(SceneAddressTest, PathsFromATemplatesRootHoldUnderAParent) {
    std::string car = kCar;
    // The added text closes the components list itself and ends with the children list, so the
    // brackets still balance. Seat's wheel has slot 7, which no wheel on the root has, so a path
    // that stopped at the root would show.
    car.replace(car.rfind("]}"), 2,
                R"(, {"type": "Driver", "car": "@Car/Seat", "wheel": "@Car/Seat#Wheel"}],
                "children": [{"name": "Seat", "components": [{"type": "Wheel", "slot": 7}]}]})");
    files.Write("templates/Car.json", car);
    files.Write("templates/Garage.json", R"({"name": "Garage", "children": [{"template": "Car"}]})");
    GameObject* container = GameObject::Create("Container");
    struct Case {
        const char* name;
        // A plain function pointer, which the rows' lambdas convert to because they capture
        // nothing.
        GameObject* (*make)(Transform* parent);
    };
    const Case cases[] = {
        {"on its own", [](Transform*) { return Assets::Instantiate("Car"); }},
        {"under a parent", [](Transform* parent) { return Assets::Instantiate("Car", parent); }},
        {"inside another template",
         [](Transform* parent) {
             GameObject* garage = Assets::Instantiate("Garage", parent);
             // A failed build is passed on as null, so the ASSERT_NE below reports it rather than
             // this line crashing.
             return garage ? garage->transform()->GetChild(0)->gameObject() : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        Log::ResetCounts();
        GameObject* go = c.make(container->transform());
        ASSERT_NE(go, nullptr);
        auto* d = go->GetComponent<Driver>();
        ASSERT_TRUE(d->car);
        EXPECT_EQ(d->car->name, "Seat");
        ASSERT_TRUE(d->wheel);
        EXPECT_EQ(d->wheel->slot, 7);
        EXPECT_EQ(Log::WarningCount(), 0) << (said.empty() ? "" : said[0]);
    }
}

TEST_F(SceneAddressTest, OverridesPickTheNthComponentOfATemplate) {
    files.Write("templates/Car.json", kCar);
    // The file is Tuned and its object Garage: Instantiate goes by the file name. "Wheel[2]" picks
    // the third wheel of the template, and "Wheel" without an index picks the first.
    files.Write("templates/Tuned.json", R"({"name": "Garage", "children": [{"template": "Car", "components": [
        {"type": "Wheel[2]", "grip": 0.25}, {"type": "Wheel", "grip": 0.5}, {"type": "Wheel[9]", "grip": 9},
        {"type": "Wheel[-1]", "grip": 9}]}]})");
    GameObject* garage = Assets::Instantiate("Tuned");
    ASSERT_NE(garage, nullptr);
    auto wheels = garage->transform()->GetChild(0)->gameObject()->GetComponents<Wheel>();
    ASSERT_EQ(wheels.size(), 4u);  // no wheel added by an index past the end
    EXPECT_FLOAT_EQ(wheels[0]->grip, 0.5f);
    EXPECT_FLOAT_EQ(wheels[1]->grip, 1.f);
    EXPECT_FLOAT_EQ(wheels[2]->grip, 0.25f);
    EXPECT_FLOAT_EQ(wheels[3]->grip, 1.f);
    // The bracketed number counts entries in the override list, not wheels: the Wheel[9] entry is
    // the third, so it is components[2].
    EXPECT_TRUE(Said({"children[0].components[2]: Car has 4 Wheel, no Wheel[9]"}));
    EXPECT_TRUE(Said({"children[0].components[3]: bad component type Wheel[-1]"}));
}

TEST_F(SceneAddressTest, NewerFormatsAreRefusedClearly) {
    struct Case {
        // Raw JSON put after the key: 1 is a number, "1" in quotes is a string and is refused, and
        // nullptr leaves the key out.
        const char* format;
        bool loads;
        const char* says;
    };
    const Case cases[] = {
        {nullptr, true, nullptr},
        {"1", true, nullptr},
        {"2", false, "format 2 is newer than this build reads (1)"},
        {"\"1\"", false, "\"format\" must be a whole number from 1"},
        {"0", false, "\"format\" must be a whole number from 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "none");
        said.clear();
        std::string head = c.format ? std::string(R"("format": )") + c.format + ", " : "";
        files.Write("templates/Car.json", "{" + head + R"("name": "Car"})");
        files.Write("scenes/Lot.json", "{" + head + R"("objects": [{"name": "Lamp"}]})");
        files.Write("data/Spec.json", "{" + head + R"("type": "Wheel"})");
        // Held weakly: the scene load below takes the car with the old scene.
        Ref<GameObject> car = Assets::Instantiate("Car");
        EXPECT_EQ(car != nullptr, c.loads);
        // A scene file is taken or refused as a whole: the result here and the presence of Lamp
        // after one frame must agree.
        EXPECT_EQ(SceneManager::LoadScene("Lot"), c.loads);
        Frames(1);
        EXPECT_EQ(GameObject::Find("Lamp") != nullptr, c.loads);
        if (c.says) {
            EXPECT_TRUE(Said({"Car.json: ", c.says}));
            EXPECT_TRUE(Said({"Lot: ", c.says}));
        } else {
            // The text said[0] is evaluated only when the check fails, and then said is not empty.
            EXPECT_TRUE(said.empty()) << said[0];
        }
        // Each case starts without the last one's objects (a refused load keeps the old scene).
        if (car) Destroy(car.get());
        if (GameObject* lamp = GameObject::Find("Lamp")) Destroy(lamp);
        Frames(1);
    }
}

// Every field writes itself back in the form the loader reads, and tells its kind.
TEST_F(SceneAddressTest, AnyFieldReadsBackByName) {
    std::string car = kCar;
    car.replace(car.rfind("]}"), 2,
                R"(, {"type": "Driver", "wheel": "@Car#Wheel[3]", "car": "@Car", "wheels": ["@rearLeft", "@Car"]}]})");
    files.Write("templates/Car.json", car);
    GameObject* go = Assets::Instantiate("Car");
    ASSERT_NE(go, nullptr);
    const TypeInfo& driver = Driver::StaticType();
    auto* d = go->GetComponent<Driver>();
    struct Case {
        const char* field;
        FieldKind kind;
        const char* json;
    };
    // The written form is settled by the target, not by the text that was read: "@rearLeft" comes
    // back as "@Car#Wheel[2]", and the object's first wheel as plain "@Car".
    const Case cases[] = {
        {"wheel", FieldKind::Reference, R"("@Car#Wheel[3]")"},
        {"car", FieldKind::Reference, R"("@Car")"},
        {"wheels", FieldKind::List, R"(["@Car#Wheel[2]", "@Car"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Json out;
        ASSERT_TRUE(FieldToJson(driver, d, c.field, out));
        EXPECT_EQ(out, Json::parse(c.json));
        EXPECT_EQ(driver.FindField(c.field)->kind, c.kind);
    }
    Json grip;
    // This wheel's data names no grip, so the value written is the default.
    auto* w = go->GetComponents<Wheel>()[1];
    ASSERT_TRUE(FieldToJson(Wheel::StaticType(), w, "grip", grip));
    EXPECT_EQ(grip, 1.0);
    EXPECT_EQ(Wheel::StaticType().FindField("slot")->kind, FieldKind::Integer);
    Json none;
    EXPECT_FALSE(FieldToJson(Wheel::StaticType(), w, "tread", none));
}

// A written tree loads back into the same tree: written again, it is the same JSON.
TEST_F(SceneAddressTest, AWrittenTreeLoadsBackTheSame) {
    std::string car = kCar;
    car.replace(car.rfind("]}"), 2,
                R"(, {"type": "Driver", "enabled": false, "wheel": "@Car#Wheel[3]", "wheels": ["@Car/Seat"]}],
                "children": [{"name": "Seat", "tag": "Finish", "position": [1, 2, 3], "rotation": [0, 30, 0],
                "scale": 2, "active": false, "components": [{"type": "Wheel", "id": "spare", "grip": 0.125}]}]})");
    files.Write("templates/Car.json", car);
    GameObject* go = Assets::Instantiate("Car");
    ASSERT_NE(go, nullptr);
    Json first;
    Assets::WriteTree(go, first);
    // The first tree goes before the second is built, so "@Car" can only mean the new one.
    Destroy(go);
    Frames(1);
    Log::ResetCounts();
    // The builder takes a list of objects, so the single tree is wrapped in an array and one root
    // comes back.
    auto roots = Assets::BuildObjects(Json::array({first}), "written", Runtime::Get().activeSceneHandle());
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(Log::WarningCount(), 0) << (said.empty() ? "" : said.back());
    Json second;
    Assets::WriteTree(roots[0], second);
    EXPECT_TRUE(first == second) << Json::diff(first, second).dump(1);
    // Equal JSON alone would also pass if both writes left out the same property, so a few are
    // read from the objects.
    EXPECT_FALSE(roots[0]->GetComponent<Driver>()->enabled());
    EXPECT_EQ(roots[0]->GetComponent<Driver>()->wheels[0]->gameObject()->name, "Seat");
}

}  // namespace
