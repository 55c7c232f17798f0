/*
 * Lays out a level along straight legs and returns it as an ordered JSON tree. Sizes are drawn
 * from one seeded generator, while helpers append boxes, triggers and coins to a shared Course,
 * which also gathers the route, the ground's extent and the counts that number the objects.
 * Because the draws form a single sequence, adding, dropping or reordering one changes what
 * follows it. Checkpoints and route points are added in driving order, since both keep the order
 * of the calls. At the end the gathered arrays become groups under the root, and a racing route is
 * turned into path nodes.
 */
#include "CourseGenerator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace citygen {

namespace {

using J = nlohmann::ordered_json;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRoadWidth = 18.0;    // as the city's roads
constexpr double kSidewalk = 3.0;
constexpr double kRampAngle = 12.0;    // degrees: a car takes it at speed
constexpr double kRampThickness = 0.5;
constexpr double kZoneHeight = 3.0;    // death zones stand this high above the ground

// The course's own generator (splitmix64), so one seed always writes the same level.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    // The state moves by a fixed step and only a copy of it is mixed, so a draw depends on nothing
    // but the seed and the number of draws before it.
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Whole number in [lo, hi].
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
    bool Coin() { return (Next() & 1u) != 0; }

private:
    uint64_t s_;
};

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Centimetres, and never "-0".
double Cm(double v) {
    const double r = std::round(v * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r;
}
J Vec(V3 v) { return J::array({Cm(v.x), Cm(v.y), Cm(v.z)}); }

// One straight leg of the course: from `a` heading `dir` (a unit vector on the ground).
struct Leg {
    V3 a;
    V3 dir;
    // For dir (0, 0, 1) this gives (1, 0, 0), so a positive lateral lies to the right of the
    // heading and a negative one to the left.
    V3 right() const { return {dir.z, 0, -dir.x}; }
    // Degrees from +z towards +x: a leg along +z gives 0, one along +x 90 and one along -z 180.
    double yaw() const { return Cm(std::atan2(dir.x, dir.z) * 180.0 / kPi); }
    V3 At(double s, double lateral = 0, double y = 0) const { return a + dir * s + right() * lateral + V3{0, y, 0}; }
};

J Object(const std::string& name, V3 position, double yaw = 0) {
    J o;
    o["name"] = name;
    o["position"] = Vec(position);
    if (yaw != 0) o["rotation"] = J::array({0.0, yaw, 0.0});
    return o;
}

J Renderer(const std::string& material, const char* primitive = "Cube") {
    return J{{"type", "MeshRenderer"}, {"primitive", primitive}, {"material", material}};
}

// A solid box: `position` its centre.
J Box(const std::string& name, V3 position, double yaw, V3 scale, const std::string& material, const char* layer,
      const char* tag = nullptr) {
    J o = Object(name, position, yaw);
    if (tag) o["tag"] = tag;
    o["layer"] = layer;
    o["scale"] = Vec(scale);
    o["components"] = J::array({J{{"type", "BoxCollider"}}, Renderer(material)});
    return o;
}

// A trigger volume with its own components; `center` is the middle of the volume.
J Trigger(const std::string& name, V3 base, double yaw, V3 size, J components) {
    J o = Object(name, base, yaw);
    // The collider's centre is raised by half its height, so the object's own position marks the
    // bottom of the volume: a checkpoint placed at roof height starts on the roof.
    J box = {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec(size)}, {"center", Vec({0, size.y / 2, 0})}};
    components.insert(components.begin(), box);
    o["components"] = components;
    return o;
}

// A ramp rising `height` along `leg` from its ground point at distance s0.
J Ramp(const std::string& name, const Leg& leg, double s0, double height, double width) {
    const double a = kRampAngle * kPi / 180.0;
    // The top face, not the middle of the box, has to join the ground point to the roof's edge. At
    // height 4 that face covers 18.82 m of ground and is 19.24 m long.
    const double run = height / std::tan(a);
    const double slope = height / std::sin(a);
    const V3 top0 = leg.At(s0), top1 = leg.At(s0 + run, 0, height);
    const V3 mid = (top0 + top1) * 0.5;
    // Moves the centre half the thickness inward, square to the top face: about 0.05 m forward and
    // 0.24 m down. Without this the face would lie above the ground point and the roof's edge.
    const V3 centre = mid + leg.dir * (kRampThickness / 2 * std::sin(a)) - V3{0, kRampThickness / 2 * std::cos(a), 0};
    J o = Object(name, centre);
    o["rotation"] = J::array({Cm(-kRampAngle), leg.yaw(), 0.0});
    o["layer"] = "Environment";
    o["scale"] = Vec({width, kRampThickness, slope});
    o["components"] = J::array({J{{"type", "BoxCollider"}}, Renderer("CityRamp")});
    return o;
}

// Must agree with the run worked out inside Ramp, because RoofRun uses it to start the first roof
// exactly where the ramp's top ends.
double RampRun(double height) { return height / std::tan(kRampAngle * kPi / 180.0); }

// What a course is built of, gathered while its legs are laid out.
struct Course {
    J roads = J::array(), buildings = J::array(), ramps = J::array(), zones = J::array(), coins = J::array(),
      props = J::array(), checkpoints = J::array();
    std::vector<V3> route;  // the racing line, corner by corner, for the racers' path
    double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    CourseCounts counts;

    void Extend(V3 p, double margin) {
        minX = std::min(minX, p.x - margin);
        maxX = std::max(maxX, p.x + margin);
        minZ = std::min(minZ, p.z - margin);
        maxZ = std::max(maxZ, p.z + margin);
    }
    void CheckPoint(V3 at, double yaw) {
        // The number is taken before it is raised, so names start at CheckPoint0 and follow the
        // order of the calls; callers therefore go along the course in driving order.
        const std::string name = "CheckPoint" + std::to_string(counts.checkpoints++);
        J o = Trigger(name, at, yaw, {kRoadWidth, 5, 2}, J::array({J{{"type", "CheckPointTrigger"}}}));
        o["tag"] = "CheckPoint";
        J banner = Object("Banner", {0, 4.6, 0});
        banner["scale"] = Vec({kRoadWidth - 2, 0.6, 0.3});
        banner["components"] = J::array({Renderer("CourseCheckPoint")});
        o["children"] = J::array({banner});
        checkpoints.push_back(o);
    }
    void Zone(V3 centre, double yaw, V3 size) {
        // Stands on the ground whatever height the centre has. The lowest bridge has its underside
        // at 4 - 0.6 = 3.4 m, so the 3 m volume does not reach cars crossing above it.
        zones.push_back(Trigger("DeathZone" + std::to_string(counts.deathZones++), {centre.x, 0, centre.z}, yaw, size,
                                J::array({J{{"type", "DeathColliderStuntMode"}}})));
    }
    void Coin(V3 at) {
        J coin = Object("Coin", at);
        J mesh = Object("Mesh", {0, 0, 0});
        mesh["rotation"] = J::array({90.0, 0.0, 0.0});
        mesh["scale"] = Vec({0.9, 0.08, 0.9});
        mesh["components"] = J::array({Renderer("CourseCoin", "Cylinder")});
        coin["children"] = J::array({mesh});
        coins.push_back(coin);
        ++counts.coins;
    }
    void Prop(const char* kind, V3 at) {
        J o;
        o["template"] = kind;
        // One number runs across the kinds, so a crate, a drum and a plant in turn become
        // StreetCrate0, ExplosiveDrum1 and StreetPlant2.
        o["name"] = std::string(kind) + std::to_string(counts.props++);
        o["position"] = Vec(at);
        props.push_back(o);
    }
};

// A road along `leg` from s0 to s1 with its sidewalks.
void Road(Course& c, const Leg& leg, double s0, double s1) {
    const double len = s1 - s0;
    const V3 mid = leg.At((s0 + s1) / 2);
    // The 1 m slab is sunk by half its thickness, which puts the driving surface at y = 0, the
    // level that the legs' heights count from.
    c.roads.push_back(Box("Road", mid - V3{0, 0.5, 0}, leg.yaw(), {kRoadWidth, 1, len}, "CityRoad", "Environment"));
    for (double side : {-1.0, 1.0}) {
        // Centred (18 + 3) / 2 = 10.5 m out, a sidewalk covers 9 to 12 m from the middle of the
        // road, with its top 0.15 m above it.
        const V3 walk = leg.At((s0 + s1) / 2, side * (kRoadWidth + kSidewalk) / 2, -0.5 + 0.15);
        c.roads.push_back(Box("Sidewalk", walk, leg.yaw(), {kSidewalk, 1, len}, "CitySidewalk", "Environment"));
    }
    // The 60 m margin carries the ground past the death zones beside the roofs, which reach at
    // most 10 + 1 + 40 = 51 m from the middle.
    c.Extend(leg.At(s0), 60);
    c.Extend(leg.At(s1), 60);
}

// Buildings on one side of a road stretch, on lots behind the sidewalk.
void Street(Course& c, Rng& rng, const Leg& leg, double s0, double s1, double side) {
    double s = s0;
    while (true) {
        // The three draws come before the lot is known to fit, so the lot that ends the row uses
        // them up as well. Drawing depth and height only for lots that fit would change everything
        // drawn afterwards.
        const double len = rng.Int(12, 24), depth = rng.Int(12, 20), height = rng.Int(8, 36);
        if (s + len > s1) break;
        const double lateral = side * (kRoadWidth / 2 + kSidewalk + 1 + depth / 2);
        const V3 centre = leg.At(s + len / 2, lateral, height / 2);
        c.buildings.push_back(Box("Building", centre, leg.yaw(), {depth, height, len},
                                  "CityBuilding" + std::to_string(rng.Int(1, 5)), "Walls", "Wall"));
        s += len + rng.Int(2, 5);
    }
}

// The ramp up at s0 onto `roofs` roofs joined by bridges, and the ramp down; returns where the
// road goes on. Every roof gets a checkpoint and coins; death zones lie beside and between.
double RoofRun(Course& c, Rng& rng, const Leg& leg, double s0, double height, int roofs, double maxLength) {
    const double run = RampRun(height);
    std::vector<double> lengths, widths, gaps, bridges;
    for (int i = 0; i < roofs; ++i) {
        // The roofs are drawn in full before any is dropped, so the number of draws here depends
        // on the roofs asked for and not on maxLength. The last roof has no gap after it and draws
        // none.
        lengths.push_back(rng.Int(30, 44));
        widths.push_back(rng.Int(16, 20));
        gaps.push_back(i + 1 < roofs ? rng.Int(6, 10) : 0);
        bridges.push_back(rng.Int(9, 12));
    }
    auto total = [&] {
        double t = 2 * run;
        for (size_t i = 0; i < lengths.size(); ++i) t += lengths[i] + gaps[i];
        return t;
    };
    // A short stretch takes fewer roofs.
    while (lengths.size() > 1 && total() > maxLength) {
        // On the shortest racing stretch maxLength is 220 - 40 - 45 = 135. At height 4, two 44 m
        // roofs with a 10 m gap and both ramps need 98 + 37.6 = 135.6 m, so one roof goes. The
        // first roof stays in any case.
        lengths.pop_back();
        widths.pop_back();
        gaps.pop_back();
        bridges.pop_back();
        // The roof that is now last must lose its gap, otherwise a bridge would lead nowhere and
        // widths[i + 1] below would read past the end.
        gaps.back() = 0;
    }
    const double rampWidth = 12;
    c.ramps.push_back(Ramp("RampUp", leg, s0, height, rampWidth));
    c.route.push_back(leg.At(s0));
    double s = s0 + run;
    c.route.push_back(leg.At(s, 0, height));
    const double zoneFrom = s0 + run * 0.35;
    double widest = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const double len = lengths[i], w = widths[i];
        widest = std::max(widest, w);
        c.buildings.push_back(Box("Roof" + std::to_string(i), leg.At(s + len / 2, 0, height / 2), leg.yaw(),
                                  {w, height, len}, "CityBuilding" + std::to_string(rng.Int(1, 5)), "Walls", "Wall"));
        ++c.counts.roofs;
        c.CheckPoint(leg.At(s + 6, 0, height), leg.yaw());
        // Coins begin beyond the checkpoint and stop short of the edge: a 30 m roof has them at 12
        // and 20 m, a 44 m roof at 12, 20, 28 and 36 m.
        for (double k = 12; k < len - 4; k += 8) c.Coin(leg.At(s + k, 0, height + 1.2));
        s += len;
        c.route.push_back(leg.At(s, 0, height));
        if (gaps[i] > 0) {
            const double g = gaps[i];
            c.buildings.push_back(Box("Bridge" + std::to_string(i), leg.At(s + g / 2, 0, height - 0.3), leg.yaw(),
                                      {bridges[i], 0.6, g}, "CityRamp", "Environment"));
            // Takes the narrower of the two roofs, so the zone does not stick out beside either.
            // The bridge above is narrower still, 9 to 12 m against 16 to 20, which leaves open
            // edges to fall from.
            c.Zone(leg.At(s + g / 2), leg.yaw(), {std::min(widths[i], widths[i + 1]), kZoneHeight, g});
            s += g;
        }
    }
    const double zoneTo = s + run * 0.65;
    // The way down is a ramp up seen from its far foot: this leg starts one run beyond the roof
    // and faces back, so its rise ends at the roof's edge.
    Leg back{leg.At(s + run), leg.dir * -1.0};
    c.ramps.push_back(Ramp("RampDown", back, 0, height, rampWidth));
    s += run;
    c.route.push_back(leg.At(s));
    const double zoneLength = zoneTo - zoneFrom;
    for (double side : {-1.0, 1.0})
        c.Zone(leg.At((zoneFrom + zoneTo) / 2, side * (widest / 2 + 1 + 20)), leg.yaw(), {40, kZoneHeight, zoneLength});
    return s;
}

J Finish(V3 at, double yaw) {
    // Reports to the root through its id, and one such call is what the course's task asks for in
    // subTaskToComplete.
    J caller = {{"type", "TriggerEventCaller"},
                {"playerVehicleCounts", true},
                {"onPlayerEnter", J::array({J{{"target", "@level"}, {"component", "LevelController"}, {"method", "SubTaskCompleted"}}})}};
    J o = Trigger("Finish", at, yaw, {kRoadWidth, 5, 2}, J::array({caller}));
    J banner = Object("Banner", {0, 4.8, 0});
    banner["scale"] = Vec({kRoadWidth, 1.0, 0.4});
    banner["components"] = J::array({Renderer("CourseFinish")});
    J postL = Object("PostLeft", {-kRoadWidth / 2 - 0.3, 2.5, 0});
    postL["scale"] = Vec({0.4, 5, 0.4});
    postL["components"] = J::array({Renderer("CourseFinish")});
    J postR = postL;
    postR["name"] = "PostRight";
    postR["position"] = Vec({kRoadWidth / 2 + 0.3, 2.5, 0});
    o["children"] = J::array({banner, postL, postR});
    return o;
}

J Vehicle(const std::string& templ, const std::string& name, V3 at, double yaw, bool racer, double lane,
          double topSpeed = 0) {
    J o;
    o["template"] = templ;
    o["name"] = name;
    o["position"] = Vec(at);
    if (yaw != 0) o["rotation"] = J::array({0.0, yaw, 0.0});
    J components = J::array({J{{"type", "VehicleCheckPointController"}}});
    // The lane and top speed are read for racers alone, so the player's vehicles can pass 0.
    if (racer) {
        components.push_back(J{{"type", "AIVehiclePathFollower"}, {"enabled", false}});
        components.push_back(J{{"type", "AIVehicle"}, {"widthDistance", Cm(lane)}});
        // Racers drive flat out: their top speed is what lets them take the corners.
        components.push_back(J{{"type", "VehicleControl"}, {"carSetting", J{{"LimitForwardSpeed", Cm(topSpeed)}}}});
    }
    o["components"] = components;
    return o;
}

J Group(const std::string& name, J children, J components = J::array()) {
    J o;
    o["name"] = name;
    if (!components.empty()) o["components"] = components;
    o["children"] = std::move(children);
    return o;
}

// Nodes along the route, no two more than `spacing` apart; a corner is cut by a node `cut`
// metres before and after it, so a racer turns early instead of running into the kerb.
J PathNodes(const std::vector<V3>& corners, double spacing, double cut, int& count) {
    std::vector<V3> route;
    for (size_t i = 0; i < corners.size(); ++i) {
        if (i == 0 || i + 1 == corners.size()) {
            route.push_back(corners[i]);
            continue;
        }
        const V3 in = corners[i] - corners[i - 1], out = corners[i + 1] - corners[i];
        const double li = Length(in), lo = Length(out);
        // The cosine of the bend: 1 for straight on, 0 for a right angle. The foot of a ramp gives
        // about 0.98, so bends under 60 degrees such as this one stay single points on the route.
        const double turn = (in.x * out.x + in.z * out.z) / (li * lo);
        // On a leg shorter than 2 * 9 = 18 m the cuts from both ends could cross, so its corners
        // stay whole; the loop's last corner, with 14 m left to the finish, is one. Coinciding
        // points have length 0 and come here too, which keeps cut / li and cut / lo from dividing
        // by 0.
        if (turn > 0.5 || li < 2 * cut || lo < 2 * cut) {
            route.push_back(corners[i]);
            continue;
        }
        // With a cut of 9, a right angle at (0, 0, 220) becomes the points (0, 0, 211) and (9, 0,
        // 220).
        route.push_back(corners[i] - in * (cut / li));
        route.push_back(corners[i] + out * (cut / lo));
    }
    J nodes = J::array();
    for (size_t i = 1; i < route.size(); ++i) {
        const V3 a = route[i - 1], b = route[i];
        // From z = 22 to z = 211 is 189 m, which at a spacing of 25 gives ceil(7.56) = 8 steps of
        // 23.6 m. The minimum of one step avoids a division by 0 on a piece without length.
        const int steps = std::max(1, static_cast<int>(std::ceil(Length(b - a) / spacing)));
        // Starting at 1 avoids a double node where two pieces meet, as the earlier piece has
        // already written that point. The route's very first point gets no node.
        for (int k = 1; k <= steps; ++k) {
            J n = Object(std::to_string(++count), a + (b - a) * (static_cast<double>(k) / steps));
            n["components"] = J::array({J{{"type", "Node"}, {"mode", "OneWay"}, {"widthDistance", 3.5}}});
            nodes.push_back(n);
        }
    }
    return nodes;
}

}  // namespace

std::string CourseName(CourseKind kind, int number) {
    return (kind == CourseKind::Stunt ? "StuntLevel" : "RacingLevel") + std::to_string(number);
}

J GenerateCourse(CourseKind kind, int number, CourseCounts* counts) {
    if (number < 1) throw std::invalid_argument("course numbers start at 1");
    const bool racing = kind == CourseKind::Racing;
    // Each kind has its own base, so a stunt and a racing course of the same number draw different
    // sequences.
    Rng rng((racing ? 0x52414345ull : 0x5354554Eull) * 7919u + static_cast<uint64_t>(number));
    Course c;
    J vehicles = J::array();
    V3 spawn;
    J finish;
    J pickups = J::array();

    if (!racing) {
        // Straight up the road, onto the roofs, down again and on to the finish.
        const Leg leg{{0, 0, 0}, {0, 0, 1}};
        const double height = 4 + 0.5 * rng.Int(0, 8);
        const double foot = 70 + 5 * rng.Int(0, 6);
        Road(c, leg, -20, foot);
        Street(c, rng, leg, -20, foot - 10, -1);
        Street(c, rng, leg, -20, foot - 10, 1);
        c.route.push_back(leg.At(0));
        c.CheckPoint(leg.At(26), leg.yaw());
        for (double s = 32; s < foot - 8; s += 8) c.Coin(leg.At(s, 0, 1.2));
        const double side = rng.Coin() ? 1 : -1;
        c.Prop("StreetCrate", leg.At(40, side * 6.5));
        c.Prop("ExplosiveDrum", leg.At(52, -side * 6.5));
        c.Prop("StreetPlant", leg.At(62, side * 7));
        // The limit is far beyond any total, so the roofs drawn are all kept; no corner waits at
        // the end of this stretch.
        const double down = RoofRun(c, rng, leg, foot, height, rng.Int(2, 4), 1e9);
        const double finishAt = down + 40 + 5 * rng.Int(0, 4);
        Road(c, leg, down, finishAt + 30);
        Street(c, rng, leg, down + 10, finishAt + 30, -1);
        Street(c, rng, leg, down + 10, finishAt + 30, 1);
        c.CheckPoint(leg.At(down + 12), leg.yaw());
        c.Prop("StreetCrate", leg.At(down + 20, -side * 6.5));
        c.CheckPoint(leg.At(finishAt - 15), leg.yaw());
        c.route.push_back(leg.At(finishAt));
        finish = Finish(leg.At(finishAt), leg.yaw());
        vehicles.push_back(Vehicle("Car", "StuntCar", leg.At(8, 2, 0.3), 0, false, 0));
        vehicles.push_back(Vehicle("Motorbike", "StuntBike", leg.At(8, 6, 0.3), 0, false, 0));
        spawn = leg.At(4, -5, 0.1);
        // One where the player is set down: it cannot be taken in its first half second.
        pickups.push_back(J{{"template", "CashStack"}, {"position", Vec(leg.At(4, -5))}});
        pickups.push_back(J{{"template", "CashStack"}, {"position", Vec(leg.At(9, -5))}});
        pickups.push_back(J{{"template", "CashStack"}, {"position", Vec(leg.At(12, -5))}});
        pickups.push_back(J{{"template", "MedKitPickUp"}, {"position", Vec(leg.At(10, -7))}});
    } else {
        // A loop of four roads round a block; the far side climbs over the roofs.
        const double X = 160 + 10 * rng.Int(0, 4), Z = 220 + 10 * rng.Int(0, 4);
        // Each leg's right side faces the block, so side -1 in the Street calls is the outside of
        // the loop.
        const Leg north{{0, 0, 0}, {0, 0, 1}}, east{{0, 0, Z}, {1, 0, 0}}, south{{X, 0, Z}, {0, 0, -1}},
            west{{X, 0, 0}, {-1, 0, 0}};
        const double height = 4 + 0.5 * rng.Int(0, 4);
        // The north and south roads run half a road's width past the corners, while east and west
        // stop that much short, so the road slabs meet without overlapping.
        Road(c, north, -kRoadWidth / 2, Z + kRoadWidth / 2);
        Road(c, east, kRoadWidth / 2, X - kRoadWidth / 2);
        Road(c, west, kRoadWidth / 2, X - kRoadWidth / 2);
        Street(c, rng, north, 0, Z, -1);
        Street(c, rng, east, 0, X, -1);
        Street(c, rng, west, 0, X, -1);
        // The block inside the loop, clear of the fall beside the roofs.
        for (double bx = 25; bx + 20 < X - 55; bx += 34)
            for (double bz = 25; bz + 20 < Z - 20; bz += 34) {
                // Lots are 20 m wide with 14 m between them. For X = 160 the columns start at 25
                // and 59; one at 93 would end at 113, past X - 55 = 105. The side death zone
                // reaches at most 51 m in from the south road, so at least 4 m stay clear.
                const double h = rng.Int(10, 40);
                c.buildings.push_back(Box("Building", {bx + 10, h / 2, bz + 10}, 0, {20, h, 20},
                                          "CityBuilding" + std::to_string(rng.Int(1, 5)), "Walls", "Wall"));
            }
        c.route.push_back(north.At(22));
        c.CheckPoint(north.At(60), north.yaw());
        for (double s = 80; s < Z - 30; s += 10) c.Coin(north.At(s, 0, 1.2));
        c.route.push_back(north.At(Z));
        c.CheckPoint(east.At(X / 2), east.yaw());
        c.route.push_back(east.At(X));
        const double up = 45;
        Road(c, south, -kRoadWidth / 2, up);
        // The limit leaves at least 40 m of level road between the ramp down and the corner.
        const double down = RoofRun(c, rng, south, up, height, rng.Int(1, 2), Z - 40 - up);
        // No building beside the roofs: a car falling off must land in the death zone.
        Street(c, rng, south, 0, up - 5, -1);
        Street(c, rng, south, down + 5, Z, -1);
        Road(c, south, down, Z + kRoadWidth / 2);
        if (down + 12 < Z - 10) c.CheckPoint(south.At(down + 12), south.yaw());
        c.route.push_back(south.At(Z));
        c.CheckPoint(west.At(X / 2), west.yaw());
        c.route.push_back(west.At(X));
        // The route ends at the finish, 14 m up the first road and behind the grid at 22 and 30 m,
        // so a racer meets it after going round the loop.
        c.route.push_back(north.At(14));
        c.Prop("StreetCrate", north.At(Z - 30, -6.5));
        c.Prop("ExplosiveDrum", east.At(X - 30, -6.5));
        c.Prop("StreetPlant", west.At(X / 2 + 20, -7));
        finish = Finish(north.At(14), north.yaw());
        const double lanes[] = {-2, 0, 2};
        const V3 grid[] = {north.At(30, 4, 0.3), north.At(22, -4, 0.3), north.At(22, 4, 0.3)};
        for (int i = 0; i < 3; ++i) {
            // The top speeds come out as 44, 41 and 38, and the lanes differ too, so the racers do
            // not drive alike.
            vehicles.push_back(Vehicle("Car", "Racer" + std::to_string(i + 1), grid[i], 0, true, lanes[i], 44 - 3 * i));
            ++c.counts.racers;
        }
        vehicles.push_back(Vehicle("Car", "RaceCar", north.At(30, -4, 0.3), 0, false, 0));
        spawn = north.At(34, -7, 0.1);
        pickups.push_back(J{{"template", "CashStack"}, {"position", Vec(north.At(38, -7))}});
        pickups.push_back(J{{"template", "MedKitPickUp"}, {"position", Vec(north.At(36, -8.5))}});
    }

    const double w = c.maxX - c.minX, d = c.maxZ - c.minZ;
    // The slab's top lies at -0.52 + 0.5 = -0.02 m, 2 cm under the road's surface, so the two
    // faces do not share a plane and flicker.
    J ground = Box("Ground", {(c.minX + c.maxX) / 2, -0.52, (c.minZ + c.maxZ) / 2}, 0, {w, 1, d}, "CityGrass", "Environment");

    J root;
    root["format"] = 1;
    root["$comment"] = "Written by coursegen (tools/citygen/CourseGenerator.cpp); change the generator, not this file.";
    root["name"] = CourseName(kind, number);
    root["id"] = "level";
    J level = {{"type", "LevelController"},
               {"isGenericLevel", false},
               {"gameModeType", racing ? "Racing" : "Stunt"},
               {"tasksToComplete", J::array({"@task"})}};
    J stunt = {{"type", "StuntModeController"}};
    // The reference needs an object with the id path, and that group is added for racing alone, so
    // a stunt level leaves the key out.
    if (racing) stunt["vehiclePath"] = "@path";
    root["components"] = J::array({level, stunt});

    J task = Object("Task", spawn);
    task["id"] = "task";
    task["components"] = J::array({J{{"type", "TasksToComplete"},
                                     {"TaskName", racing ? "Race" : "Stunt run"},
                                     {"TaskDescription", racing ? "Finish the race" : "Reach the finish"},
                                     {"doInstantiatePublic", false},
                                     {"subTaskToComplete", 1},
                                     {"waitTimeToCallTaskComplete", 0}}});

    J children = J::array();
    children.push_back(ground);
    children.push_back(Group("Roads", c.roads));
    children.push_back(Group("Buildings", c.buildings));
    children.push_back(Group("Ramps", c.ramps));
    children.push_back(Group("CheckPoints", c.checkpoints, J::array({J{{"type", "CheckPointsController"}}})));
    children.push_back(Group("DeathZones", c.zones));
    children.push_back(finish);
    children.push_back(Group("Coins", c.coins, J::array({J{{"type", "CoinsRotator"}}})));
    children.push_back(Group("Pickups", pickups));
    children.push_back(Group("Props", c.props));
    children.push_back(Group("Vehicles", vehicles));
    if (racing) {
        int count = 0;
        J path = Group("RacePath", PathNodes(c.route, 25, 9, count), J::array({J{{"type", "VehiclePath"}}}));
        path["id"] = "path";
        // PathNodes fills count while the group is being built, so it can be read only from here
        // on; the caller's counts are copied after this.
        c.counts.pathNodes = count;
        children.push_back(path);
    }
    children.push_back(task);
    children.push_back(Object("SpawnPoint", spawn));
    root["children"] = children;
    if (counts) *counts = c.counts;
    return root;
}

}  // namespace citygen
