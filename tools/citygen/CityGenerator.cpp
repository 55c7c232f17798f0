/*
 * Builds an open-world city level as a JSON tree of named objects from a seed and a few sizes, and
 * writes such a tree as text. Generate makes a Builder, whose Build first chooses the park, the
 * special blocks and the road segments, then emits the groups in a fixed order. The groups share
 * one random stream and some members: the roads record node ids for the junctions, the buildings
 * record roofs and the tank's lot for the vehicles. An added or moved draw therefore changes what
 * is drawn after it. Scenery copies the fixed surroundings out of a finished level, and Serialize
 * turns either tree into text.
 */
#include "CityGenerator.hpp"
#include "CityPlaces.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace citygen {

using json = nlohmann::ordered_json;

namespace {

// splitmix64: the same numbers on every platform and compiler (std distributions are not).
class Rng {
public:
    // The multiplier is odd, so different seeds give different starting states.
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // The state moves by a fixed step and the output is a mix of a copy of it. The arithmetic
    // relies on unsigned overflow wrapping, which the language guarantees.
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits, as many as a double holds exactly, are divided by 2^53. That gives a
    // fraction from 0 up to but not including 1, which is then stretched over lo to hi.
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(Next() >> 11) / 9007199254740992.0); }
    // Both ends can come up: Int(2, 3) is 2 plus the remainder by 2. hiInclusive must not be below
    // lo; one below would make the divisor 0.
    int Int(int lo, int hiInclusive) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hiInclusive - lo + 1)); }

private:
    uint64_t s_;
};

// Rounds to two decimals, so 12.346 becomes 12.35. A value such as -0.001 rounds to negative zero,
// which compares equal to 0.0 and is replaced by it.
double R2(double v) {
    double r = std::round(v * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}
// Positions, sizes and angles are rounded here, on the way out, so the arithmetic before it keeps
// full precision.
json Vec(double x, double y, double z) { return json::array({R2(x), R2(y), R2(z)}); }

// A rectangle on the ground, with x to the east and z to the north. x0 and z0 are expected to be
// the lower ends, or the width and depth turn negative.
struct Rect {
    double x0, z0, x1, z1;
    double cx() const { return (x0 + x1) / 2; }
    double cz() const { return (z0 + z1) / 2; }
    double w() const { return x1 - x0; }
    double d() const { return z1 - z0; }
    // Takes the margin off all four sides: a 0..10 range inset by 2 becomes 2..8. A margin over
    // half the size would swap the ends.
    Rect Inset(double m) const { return {x0 + m, z0 + m, x1 - m, z1 - m}; }
};

// An object node; fields in the order they read best.
json Obj(const std::string& name) { return json{{"name", name}}; }

json Renderer(const std::string& material) {
    return json{{"type", "MeshRenderer"}, {"primitive", "Cube"}, {"material", material}};
}

// A solid box from y0 to y1 over a rectangle.
json Box(const std::string& name, const Rect& r, double y0, double y1, const std::string& material,
         const std::string& layer, const std::string& tag = "") {
    json o = Obj(name);
    if (!tag.empty()) o["tag"] = tag;
    o["layer"] = layer;
    // The position is the box's centre and the scale its full size: y from -1 to 0 gives a centre
    // of -0.5 and a height of 1.
    o["position"] = Vec(r.cx(), (y0 + y1) / 2, r.cz());
    o["scale"] = Vec(r.w(), y1 - y0, r.d());
    // The collider has no size of its own here, so the object's scale sizes it along with the
    // cube. Callers append a navigation area to this array when the surface needs one.
    o["components"] = json::array({json{{"type", "BoxCollider"}}, Renderer(material)});
    return o;
}

// Names the kind of ground for the navigation mesh; callers add it to the components of a surface.
json NavArea(const std::string& area) { return json{{"type", "NavMeshModifier"}, {"area", area}}; }

// The rectangle minus holes, as few boxes as a grid cut gives (holes inside the rectangle).
std::vector<Rect> CutHoles(const Rect& outer, const std::vector<Rect>& holes) {
    // Every edge of the rectangle and of the holes becomes a grid line, so each grid cell lies
    // wholly inside or wholly outside a hole.
    std::vector<double> xs{outer.x0, outer.x1}, zs{outer.z0, outer.z1};
    for (auto& h : holes) {
        xs.push_back(h.x0), xs.push_back(h.x1);
        zs.push_back(h.z0), zs.push_back(h.z1);
    }
    std::sort(xs.begin(), xs.end());
    // Shared edges would otherwise give cells of zero width. The comparison is exact, so edges
    // that differ slightly stay separate.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(zs.begin(), zs.end());
    zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
    // The tests are strict, which is enough because they are asked about cell middles, and those
    // lie between two grid lines.
    auto inHole = [&](double x, double z) {
        for (auto& h : holes)
            if (x > h.x0 && x < h.x1 && z > h.z0 && z < h.z1) return true;
        return false;
    };
    std::vector<Rect> out;
    for (size_t j = 0; j + 1 < zs.size(); ++j) {
        // Merge runs of free cells along x in each row.
        size_t i = 0;
        while (i + 1 < xs.size()) {
            double mz = (zs[j] + zs[j + 1]) / 2;
            if (inHole((xs[i] + xs[i + 1]) / 2, mz)) {
                ++i;
                continue;
            }
            // Cell i is free, so k moves at least one step and the outer loop advances. The box
            // then covers the whole run from xs[i] to xs[k]. Runs are not joined across rows: one
            // hole in the middle gives 1 + 2 + 1 = 4 boxes.
            size_t k = i;
            while (k + 1 < xs.size() && !inHole((xs[k] + xs[k + 1]) / 2, mz)) ++k;
            out.push_back({xs[i], zs[j], xs[k], zs[j + 1]});
            i = k;
        }
    }
    return out;
}

// The values index the direction tables used for the traffic lights, so the order and the numbers
// must stay in step with them.
enum Arm { North = 0, East = 1, South = 2, West = 3 };

// The stretch of road between two neighbouring crossings. Segments inside the park stay in the
// list with present set to false, so the position of the others does not shift.
struct Segment {
    bool horizontal;  // along x
    int line;         // index of the road line it lies on
    int from;         // index of the crossing line at its start (the lower coordinate)
    bool present = true;
    // Filled by Roads from the lower coordinate to the higher: the front is the node next to the
    // starting crossing, the back the one next to the far crossing.
    std::vector<std::string> nodeIds;
};

// Holds the state of one city while it is built. Build is meant to run once per Builder, since the
// lists and counts it fills are added to and not cleared.
class Builder {
public:
    Builder(const CitySettings& s) : s_(s), rng_(s.seed) {
        // Four blocks are the least that leave room for a 2 x 2 park with a block on every side of
        // it.
        if (s.blocks < 4 || s.blocks > 32) throw std::invalid_argument("blocks must be 4..32");
        // The pitch has to hold one road, two sidewalks and 40 m of building ground: with a 16 m
        // road and 4 m sidewalks that is at least 16 + 8 + 40 = 64.
        if (!(s.roadWidth >= 8 && s.sidewalkWidth >= 2 && s.blockPitch >= s.roadWidth + 2 * s.sidewalkWidth + 40))
            throw std::invalid_argument("block pitch too small for the roads, sidewalks and one lot");
        if (!(s.minBuildingHeight > 0 && s.maxBuildingHeight >= s.minBuildingHeight))
            throw std::invalid_argument("building heights must satisfy 0 < min <= max");
        n_ = s.blocks;
        half_ = n_ * s.blockPitch / 2;
        hw_ = s.roadWidth / 2;
    }

    json Build(CityCounts* counts) {
        // These three come first and in this order: the special blocks must keep off the park, the
        // segments leave out the park's inner roads, and the groups below ask about all of them.
        PickPark();
        PickSpecialBlocks();
        MakeSegments();

        json root{{"format", 1}, {"name", s_.levelName}};
        root["components"] = json::array(
            {json{{"type", "LevelController"},
                  {"isGenericLevel", true},
                  {"gameModeType", "OpenWorld"},
                  {"tasksToComplete", json::array({"@freeRoam"})}}});
        json children = json::array();
        children.push_back(Roads());
        // Must run before Vehicles, which needs the roofs and the tank's lot recorded here. It
        // also draws from the shared stream before Parking does, so swapping the two would change
        // both.
        children.push_back(BlocksAndBuildings());
        children.push_back(Park());
        children.push_back(Walkways());
        children.push_back(Parking());
        children.push_back(Vehicles());
        children.push_back(SpawnPoints());
        children.push_back(Bounds());
        // The navigation mesh comes before the task that measures it (a reference finds only what
        // is built already).
        if (!s_.navMeshPath.empty()) {
            json nav = Obj("Navigation");
            // The measuring events below refer to this id as "@navigation".
            nav["id"] = "navigation";
            nav["components"] = json::array({json{{"type", "NavMeshSurface"}, {"navMeshData", s_.navMeshPath}},
                                             json{{"type", "CalculateCurrentEnvironmentBoundPoints"}}});
            children.push_back(nav);
        }
        // Roaming the city is the open world's one task; it populates the streets when it starts,
        // and with a navigation mesh it measures the walkable area for the game state then.
        json roamTask{{"type", "TasksToComplete"}, {"doInstantiatePublic", true}};
        if (!s_.navMeshPath.empty()) {
            auto measure = [](const char* method) {
                return json{{"target", "@navigation"}, {"component", "CalculateCurrentEnvironmentBoundPoints"}, {"method", method}};
            };
            // The bounds are calculated by the first event and handed to the game state by the
            // second, so their order matters.
            roamTask["eventToCallOnTaskStart"] =
                json::array({measure("CalculateBoundPoints"), measure("AssignValuesToGameStateController")});
        }
        json roam = Obj("FreeRoam");
        // The level controller's task list at the root refers to this id.
        roam["id"] = "freeRoam";
        roam["components"] = json::array({roamTask});
        children.push_back(roam);
        // The minimap's picture is drawn from the level when it loads, kept by seed and format.
        json minimap = Obj("MinimapImage");
        minimap["components"] = json::array({json{{"type", "CityMapImage"}, {"citySeed", s_.seed}, {"cityFormat", 1}}});
        children.push_back(minimap);
        root["children"] = children;
        // Copied last, because the groups add to the counts while they are built. The pointer may
        // be null.
        if (counts) *counts = counts_;
        return root;
    }

private:
    // A reference, so the settings must outlive the Builder.
    const CitySettings& s_;
    Rng rng_;
    int n_;
    double half_, hw_;
    int parkX_ = 0, parkZ_ = 0;  // lower-left block of the 2 x 2 park
    // Keyed by block x and z. A block that is not in the map is an ordinary one.
    std::map<std::pair<int, int>, std::string> special_;  // block -> what stands in its first lot
    std::vector<std::pair<int, int>> plazas_;
    std::vector<Segment> segs_;
    CityCounts counts_;
    struct Roof {
        Rect fp;
        double top;
    };
    std::vector<Roof> roofs_;                // every building's footprint and roof height
    std::pair<int, int> tankBlock_{-1, -1};  // the block whose first lot holds the tank
    Rect tankLot_{0, 0, 0, 0};

    // The centre of road line i, for i from 0 to n_. With 4 blocks and a pitch of 100 the lines
    // lie at -200, -100, 0, 100 and 200.
    double Line(int i) const { return -half_ + i * s_.blockPitch; }
    // The ground between four roads, kerb to kerb: a pitch of 100 and a 16 m road leave a block 84
    // m wide.
    Rect BlockRect(int bx, int bz) const {
        return {Line(bx) + hw_, Line(bz) + hw_, Line(bx + 1) - hw_, Line(bz + 1) - hw_};
    }
    bool InPark(int bx, int bz) const { return bx >= parkX_ && bx <= parkX_ + 1 && bz >= parkZ_ && bz <= parkZ_ + 1; }
    bool IsPlaza(int bx, int bz) const {
        return std::find(plazas_.begin(), plazas_.end(), std::make_pair(bx, bz)) != plazas_.end();
    }
    // Spans two blocks and the road between them, which is left out: with a pitch of 100 and a 16
    // m road, 200 - 16 = 184 m.
    Rect ParkRect() const {
        return {Line(parkX_) + hw_, Line(parkZ_) + hw_, Line(parkX_ + 2) - hw_, Line(parkZ_ + 2) - hw_};
    }
    // Given as shares of the park. The lake and the deep water must stay inside the park and apart
    // from each other for CutHoles, and clear of the helipad at (0.30, 0.22) and the horse at
    // (0.50, 0.30) placed by Vehicles.
    Rect LakeRect() const {
        Rect p = ParkRect();
        return {p.x0 + 0.18 * p.w(), p.z0 + 0.45 * p.d(), p.x0 + 0.62 * p.w(), p.z0 + 0.80 * p.d()};
    }
    Rect DeepWaterRect() const {
        Rect p = ParkRect();
        return {p.x0 + 0.70 * p.w(), p.z0 + 0.15 * p.d(), p.x0 + 0.86 * p.w(), p.z0 + 0.32 * p.d()};
    }
    // Lane nodes refer to junctions by this id before the junctions are emitted, so both sides
    // have to build it here.
    std::string JunctionId(int ix, int iz) const { return "j" + std::to_string(ix) + "_" + std::to_string(iz); }

    // The park keeps off the ring and, where the city is big enough, off the middle crossing.
    void PickPark() {
        // A park at x covers blocks x and x + 1, so x runs from 1 to n_ - 3 to stay off the outer
        // row. The spot whose inner crossing would be the city's middle goes to its own list.
        std::vector<std::pair<int, int>> options, central;
        for (int x = 1; x + 2 <= n_ - 1; ++x)
            for (int z = 1; z + 2 <= n_ - 1; ++z)
                (x + 1 == n_ / 2 && z + 1 == n_ / 2 ? central : options).push_back({x, z});
        // With 4 blocks the one possible spot is (1, 1), which removes the middle crossing, and it
        // is used all the same. With 5 blocks there are three others to pick from.
        if (options.empty()) options = central;
        auto pick = options[rng_.Next() % options.size()];
        parkX_ = pick.first;
        parkZ_ = pick.second;
    }

    void PickSpecialBlocks() {
        // Leaves out the park and the block at the middle crossing, whose corner is the player's
        // start. The order of this list decides which block a draw picks.
        std::vector<std::pair<int, int>> free;
        for (int z = 0; z < n_; ++z)
            for (int x = 0; x < n_; ++x)
                if (!InPark(x, z) && !(x == n_ / 2 && z == n_ / 2)) free.push_back({x, z});
        // Hands out a block and removes it, so no block gets two uses. The list must not be empty,
        // or the remainder is taken by zero; both callers check first.
        auto take = [&]() {
            size_t i = rng_.Next() % free.size();
            auto b = free[i];
            free.erase(free.begin() + static_cast<long>(i));
            return b;
        };
        for (int i = 0; i < s_.plazas && !free.empty(); ++i) plazas_.push_back(take());
        // These names are more than labels: Placeholder compares them to choose what stands on the
        // lot, and they become part of the object's name.
        std::vector<std::string> kinds{"GunStore", "Pub", "CharacterSelectionRoom"};
        for (int i = 1; i <= s_.rentBuildings; ++i) kinds.push_back("RentBuilding" + std::to_string(i));
        for (auto& k : kinds) {
            // In a small city with many plazas the remaining kinds are left out without an error.
            if (free.empty()) break;
            special_[take()] = k;
        }
        // The tank's lot: the first ordinary block east of the middle, south of it.
        for (int z = n_ / 2 - 1; z >= 0 && tankBlock_.first < 0; --z)
            for (int x = n_ / 2 + 1; x < n_; ++x)
                if (!InPark(x, z) && !IsPlaza(x, z) && !special_.count({x, z})) {
                    // The search uses no random draw. Setting the block also ends the outer loop;
                    // if nothing fits, it stays at (-1, -1) and Vehicles places no tank.
                    tankBlock_ = {x, z};
                    break;
                }
    }

    // Road segments between neighbouring crossings; the park's inner roads are left out.
    void MakeSegments() {
        // Makes one horizontal and one vertical segment per step. Four blocks give 5 x 4 x 2 = 40,
        // of which the 4 around the park's centre are marked absent.
        for (int line = 0; line <= n_; ++line)
            for (int from = 0; from < n_; ++from) {
                Segment h{true, line, from, true, {}};
                // A horizontal segment on z-line `line` between x-lines from..from+1.
                if (line == parkZ_ + 1 && (from == parkX_ || from == parkX_ + 1)) h.present = false;
                segs_.push_back(h);
                Segment v{false, line, from, true, {}};
                if (line == parkX_ + 1 && (from == parkZ_ || from == parkZ_ + 1)) v.present = false;
                segs_.push_back(v);
            }
    }
    // Null means either beyond the ring road or left out for the park; callers treat both as no
    // road. The pointer stays valid because segs_ no longer grows once MakeSegments is done.
    const Segment* FindSeg(bool horizontal, int line, int from) const {
        if (from < 0 || from >= n_) return nullptr;
        for (auto& s : segs_)
            if (s.horizontal == horizontal && s.line == line && s.from == from) return s.present ? &s : nullptr;
        return nullptr;
    }
    // The segment leaving crossing (ix, iz) along an arm.
    const Segment* ArmSeg(int ix, int iz, Arm a) const {
        // A segment is stored under the crossing at its lower end, so north and east start at this
        // crossing, while south and west are found one crossing back. At iz = 0, south asks for -1
        // and gets null.
        switch (a) {
            case North: return FindSeg(false, ix, iz);
            case South: return FindSeg(false, ix, iz - 1);
            case East: return FindSeg(true, iz, ix);
            case West: return FindSeg(true, iz, ix - 1);
        }
        return nullptr;
    }

    json Roads() {
        json roads = Obj("Roads");
        json kids = json::array();

        // Road surfaces: one box per segment, overlapping at the crossings (both road). Long
        // thin boxes would cost ray precision, so no strip runs past one block.
        json surfaces = Obj("RoadSurfaces");
        json surf = json::array();
        for (auto& sg : segs_) {
            if (!sg.present) continue;
            // Each strip runs half a road width past both crossings, so the ring's corners are
            // covered too. With a pitch of 100 and a 16 m road it is 116 m long.
            double a = Line(sg.from) - hw_, b = Line(sg.from + 1) + hw_, c = Line(sg.line);
            Rect r = sg.horizontal ? Rect{a, c - hw_, b, c + hw_} : Rect{c - hw_, a, c + hw_, b};
            json o = Box("Road", r, -1.0, 0.0, "CityRoad", "Environment");
            o["components"].push_back(NavArea("Road"));
            surf.push_back(o);
        }
        surfaces["children"] = surf;
        kids.push_back(surfaces);

        // Lane chains: two-way, along the road's centre, nodes named by their place on the path.
        const int nodesPerSegment = 5;
        json paths = Obj("VehiclePaths");
        json pathKids = json::array();
        json graphNodes = json::array();
        int segIndex = 0;
        for (auto& sg : segs_) {
            // Counted before the check for absent segments, so the ids depend on the position in
            // the list and the park leaves gaps in the numbering.
            ++segIndex;
            if (!sg.present) continue;
            std::string pathName = "Path" + std::to_string(segIndex);
            int fromX = sg.horizontal ? sg.from : sg.line, fromZ = sg.horizontal ? sg.line : sg.from;
            int toX = sg.horizontal ? sg.from + 1 : sg.line, toZ = sg.horizontal ? sg.line : sg.from + 1;
            json path = Obj(pathName);
            std::string firstId = "p" + std::to_string(segIndex) + "_1";
            path["components"] =
                json::array({json{{"type", "VehiclePath"}, {"firstNode", "@" + firstId}}});
            json nodes = json::array();
            for (int k = 1; k <= nodesPerSegment; ++k) {
                // The five nodes stand at sixths of the way, with the crossings at 0 and 1: a
                // pitch of 96 puts them 16, 32, 48, 64 and 80 m along.
                double t = static_cast<double>(k) / (nodesPerSegment + 1);
                double along = Line(sg.from) + t * s_.blockPitch;
                double x = sg.horizontal ? along : Line(sg.line);
                double z = sg.horizontal ? Line(sg.line) : along;
                std::string id = "p" + std::to_string(segIndex) + "_" + std::to_string(k);
                // The first and last nodes link to the crossings at the ends, the others to their
                // neighbours in the chain.
                std::string prev = k == 1 ? JunctionId(fromX, fromZ) : "p" + std::to_string(segIndex) + "_" + std::to_string(k - 1);
                std::string next =
                    k == nodesPerSegment ? JunctionId(toX, toZ) : "p" + std::to_string(segIndex) + "_" + std::to_string(k + 1);
                json node = Obj(std::to_string(k));
                node["id"] = id;
                node["layer"] = "Node";
                node["position"] = Vec(x, 0.0, z);
                // With a 16 m road hw_ is 8, so widthDistance comes to (8 - 2) / 2 = 3.
                node["components"] = json::array(
                    {json{{"type", "Node"},
                          {"previousNode", "@" + prev},
                          {"nextNode", "@" + next},
                          // The width of one lane: two-way traffic keeps 3 m to one lane's
                          // width right of the centre, so a car that swings wide (around a
                          // car ahead, out of a turn) still has a lane and the parking strip.
                          {"widthDistance", (hw_ - 2.0) / 2},
                          {"nodeState", k == nodesPerSegment ? "NextPoint" : "PreviousPoint"},
                          {"mode", "TwoWay"},
                          {"connections", json::array({"@" + prev, "@" + next})}},
                     json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec(2, 2, 2)}}});
                nodes.push_back(node);
                graphNodes.push_back("@" + id);
                // The junctions below read the first and last entry, so the lane chains must be
                // complete before that loop starts.
                sg.nodeIds.push_back(id);
                ++counts_.laneNodes;
            }
            path["children"] = nodes;
            pathKids.push_back(path);
        }
        paths["children"] = pathKids;
        kids.push_back(paths);

        // Junctions: ways north, east, south, west as present, numbered from 1 without gaps.
        json junctions = Obj("Junctions");
        json jKids = json::array();
        json lights = Obj("TrafficLights");
        json lightKids = json::array();
        for (int iz = 0; iz <= n_; ++iz)
            for (int ix = 0; ix <= n_; ++ix) {
                // Keeps the arms that exist in the order north, east, south, west; the position in
                // this list plus one is the way's number.
                std::vector<std::pair<Arm, std::string>> ways;
                for (Arm a : {North, East, South, West}) {
                    const Segment* sg = ArmSeg(ix, iz, a);
                    if (!sg) continue;
                    // North and east arms start here (node 1); south and west arms end here.
                    bool startsHere = a == North || a == East;
                    ways.push_back({a, startsHere ? sg->nodeIds.front() : sg->nodeIds.back()});
                }
                // This skips the crossing in the middle of the park, which has no arms left. No
                // lane node refers to it, since its segments were left out as well.
                if (ways.size() < 2) continue;
                std::string id = JunctionId(ix, iz);
                json j = Obj("Junction" + std::to_string(ix) + "_" + std::to_string(iz));
                j["id"] = id;
                j["layer"] = "Node";
                j["position"] = Vec(Line(ix), 0.0, Line(iz));
                json wc{{"type", "WaysControl"}, {"ways", static_cast<int>(ways.size())}, {"mapNode", "@" + id}};
                json conn = json::array();
                // Bit masks of the ways along each axis, where bit w stands for way w + 1. With
                // all four arms alongZ is 1 + 4 = 5 and alongX is 2 + 8 = 10. Without a north arm
                // the ways are east, south and west, so alongX is 1 + 4 = 5 and alongZ is 2.
                int alongZ = 0, alongX = 0;
                for (size_t w = 0; w < 4; ++w) {
                    std::string k = std::to_string(w + 1);
                    if (w < ways.size()) {
                        wc["way" + k] = "@" + ways[w].second;
                        wc["way" + k + "Mode"] = 1;
                        conn.push_back("@" + ways[w].second);
                        (ways[w].first == North || ways[w].first == South ? alongZ : alongX) |= 1 << w;
                    } else {
                        // Unused ways get mode 0 and no node, so four modes are written whatever
                        // the number of arms.
                        wc["way" + k + "Mode"] = 0;
                    }
                }
                // Corners of the ring have no lights; every other crossing alternates its two axes.
                bool lit = ways.size() >= 3;
                wc["TCActive"] = lit;
                wc["trafficNumbers"] = lit ? json::array({alongZ, alongX, 0}) : json::array({0, 0, 0});
                wc["TrafficWays"] = 2;
                wc["TrafficNumber"] = 1;
                wc["TrafficTime"] = 10;
                wc["TrafficTimer"] = 10;
                j["components"] = json::array(
                    {json{{"type", "MapNode"}, {"connections", conn}}, wc,
                     json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec(2, 2, 2)}}});
                jKids.push_back(j);
                graphNodes.push_back("@" + id);
                ++counts_.junctions;
                if (!lit) continue;
                for (auto& [arm, nodeId] : ways) {
                    // On the kerb corner to the right of traffic coming in along the arm.
                    static const int dx[4] = {0, 1, 0, -1}, dz[4] = {1, 0, -1, 0};
                    // The arm points away from the crossing, while traffic on it drives the other
                    // way. For the north arm (0, 1) the driver heads south and has the west, (-1,
                    // 0), on the right.
                    double ax = dx[arm], az = dz[arm];
                    double rx = -az, rz = ax;  // the incoming driver's right
                    // One metre beyond the kerb. With a 16 m road this is 9, so the north arm's
                    // light stands at (-9, +9) from the crossing.
                    double off = hw_ + 1.0;
                    json light = Obj("TrafficLight");
                    light["position"] = Vec(Line(ix) + ax * off + rx * off, s_.kerbHeight, Line(iz) + az * off + rz * off);
                    light["components"] = json::array({json{{"type", "TrafficLight"},
                                                            {"currentNode", "@" + nodeId},
                                                            {"nodeComponent", "@" + nodeId},
                                                            {"redLight", "@" + nodeId + "r"},
                                                            {"yellowLight", "@" + nodeId + "y"},
                                                            {"greenLight", "@" + nodeId + "g"}}});
                    json lamps = json::array();
                    const char* names[3] = {"RedLight", "YellowLight", "GreenLight"};
                    const char* mats[3] = {"CityLampRed", "CityLampYellow", "CityLampGreen"};
                    const char* suffix[3] = {"r", "y", "g"};
                    for (int l = 0; l < 3; ++l) {
                        json lamp = Obj(names[l]);
                        // Has to match the references in the light's component above. A lane node
                        // serves a single arm of a single crossing, so ids such as "p7_1r" do not
                        // repeat.
                        lamp["id"] = nodeId + suffix[l];
                        // Measured from the light's foot: red at 4.6, yellow at 4.2, green at 3.8.
                        lamp["position"] = Vec(0, 4.6 - 0.4 * l, 0);
                        lamp["scale"] = Vec(0.35, 0.35, 0.35);
                        lamp["components"] = json::array({Renderer(mats[l])});
                        lamps.push_back(lamp);
                    }
                    light["children"] = lamps;
                    lightKids.push_back(light);
                }
            }
        junctions["children"] = jKids;
        kids.push_back(junctions);
        lights["children"] = lightKids;
        kids.push_back(lights);

        // Set after both loops, because the graph lists lane nodes and junctions alike.
        roads["components"] = json::array({json{{"type", "Graph"}, {"m_Nodes", graphNodes}}});
        roads["children"] = kids;
        return roads;
    }

    // Lots of a block: a 2..3 by 2..3 cut of the ground inside the sidewalk.
    std::vector<Rect> Lots(const Rect& inner) {
        auto cuts = [&](double a, double b) {
            int parts = rng_.Int(2, 3);
            std::vector<double> c{a};
            double len = b - a;
            // An inner cut moves by up to 8% of the length. On 60 m in three parts the cuts lie at
            // 20 and 40, give or take 4.8, so they stay in order and the middle part is at least
            // 10.4 m.
            for (int i = 1; i < parts; ++i) c.push_back(a + len * i / parts + rng_.Uniform(-0.08, 0.08) * len);
            c.push_back(b);
            return c;
        };
        // The cuts along x are drawn before those along z; swapping them would give other lots for
        // the same seed.
        auto xs = cuts(inner.x0, inner.x1), zs = cuts(inner.z0, inner.z1);
        // Lots go row by row from the south-west corner, so lot 0, the one used for special places
        // and the tank, is in that corner.
        std::vector<Rect> lots;
        for (size_t j = 0; j + 1 < zs.size(); ++j)
            for (size_t i = 0; i + 1 < xs.size(); ++i) lots.push_back({xs[i], zs[j], xs[i + 1], zs[j + 1]});
        return lots;
    }

    json BlocksAndBuildings() {
        json city = Obj("City");
        json blocks = Obj("Blocks");
        json blockKids = json::array();
        json buildings = Obj("Buildings");
        json bKids = json::array();
        json ramps = Obj("Ramps");
        json rampKids = json::array();
        json placeholders = Obj("Placeholders");
        json phKids = json::array();
        static const char* tints[5] = {"CityBuilding1", "CityBuilding2", "CityBuilding3", "CityBuilding4",
                                       "CityBuilding5"};
        for (int bz = 0; bz < n_; ++bz)
            for (int bx = 0; bx < n_; ++bx) {
                if (InPark(bx, bz)) continue;
                Rect br = BlockRect(bx, bz);
                bool plaza = IsPlaza(bx, bz);
                std::string name = (plaza ? "Plaza" : "Block") + std::to_string(bx) + "_" + std::to_string(bz);
                // The slab covers the whole block and its top is the kerb height, on which
                // buildings and walkways stand.
                json block = Box(name, br, -1.0, s_.kerbHeight, plaza ? "CityPlaza" : "CitySidewalk", "Environment");
                block["components"].push_back(NavArea("Sidewalk"));  // plazas are paved for walkers too
                blockKids.push_back(block);
                ++counts_.blocks;
                Rect inner = br.Inset(s_.sidewalkWidth);
                if (plaza) {
                    // One jump ramp across the plaza, rising toward +z.
                    rampKids.push_back(Ramp("Ramp", inner.cx(), inner.z0 + 0.3 * inner.d(), 8.0, 16.0, 14.0, s_.kerbHeight));
                    continue;
                }
                auto lots = Lots(inner);
                // Plazas have already been skipped; they are never in this map because each block
                // was handed out once.
                auto sp = special_.find({bx, bz});
                // Taller toward the middle of the city.
                double dist = std::max(std::fabs(br.cx()), std::fabs(br.cz())) / half_;
                // The upper limit drops by up to 60% of the height range. For heights of 10 to 60
                // and a distance of 0.5 it is 60 - 50 x 0.6 x 0.5 = 45.
                double top = s_.maxBuildingHeight - (s_.maxBuildingHeight - s_.minBuildingHeight) * 0.6 * dist;
                for (size_t i = 0; i < lots.size(); ++i) {
                    Rect lot = lots[i];
                    double sx = rng_.Uniform(2.0, 5.0), sz = rng_.Uniform(2.0, 5.0);
                    // The setbacks are drawn in a fixed order: sx and sz first, then the two in
                    // the braces, which the language evaluates from left to right. Passing them as
                    // arguments of an ordinary function call would lose that guarantee.
                    Rect fp{lot.x0 + sx, lot.z0 + sz, lot.x1 - rng_.Uniform(2.0, 5.0), lot.z1 - rng_.Uniform(2.0, 5.0)};
                    // Drawn before the special cases below, so a special lot uses up its setbacks
                    // and height as well. The inner max keeps the upper end from falling below the
                    // lower one.
                    double h = rng_.Uniform(s_.minBuildingHeight, std::max(s_.minBuildingHeight, top));
                    if (i == 0 && sp != special_.end()) {
                        // Leaves the loop before the tint is drawn, so a special lot takes one
                        // draw fewer than a building.
                        phKids.push_back(Placeholder(sp->second, fp));
                        continue;
                    }
                    const char* tint = tints[rng_.Next() % 5];
                    // The tank's block was chosen among those without a special place, so this
                    // case and the one above can't meet on the same block.
                    if (i == 0 && tankBlock_ == std::make_pair(bx, bz)) {
                        tankLot_ = fp;  // left open: the tank stands there
                        continue;
                    }
                    json b = Box("Building", fp, s_.kerbHeight, s_.kerbHeight + h, tint, "Walls", "Wall");
                    // The top is a height in the level, kerb included, and not the building's own
                    // height; Vehicles compares and places with it directly.
                    roofs_.push_back({fp, s_.kerbHeight + h});
                    bKids.push_back(b);
                    ++counts_.buildings;
                }
            }
        blocks["children"] = blockKids;
        buildings["children"] = bKids;
        ramps["children"] = rampKids;
        placeholders["children"] = phKids;
        city["children"] = json::array({blocks, buildings, ramps, placeholders});
        return city;
    }

    // A ramp whose low end meets the ground at (x, zLow) and which rises toward +z.
    json Ramp(const std::string& name, double x, double zLow, double width, double length, double degrees,
              double base) {
        const double kPi = 3.14159265358979323846;
        // Half the thickness and half the length; the angle in radians serves the sums below,
        // while the rotation is written in degrees.
        double a = degrees * kPi / 180.0, ht = 0.25, hl = length / 2;
        // Rotation about x by -a raises +z: the top's low edge sits on the ground.
        double cy = base - ht * std::cos(a) + hl * std::sin(a);
        // Together with cy this puts the low edge of the top face at height base and at zLow
        // exactly. The plaza ramp, 16 m long at 14 degrees, then covers about 15.5 m of ground and
        // rises about 3.9 m.
        double cz = zLow + hl * std::cos(a) + ht * std::sin(a);
        json o = Obj(name);
        o["layer"] = "Environment";
        o["position"] = Vec(x, cy, cz);
        o["rotation"] = Vec(-degrees, 0, 0);
        o["scale"] = Vec(width, 2 * ht, length);
        o["components"] = json::array({json{{"type", "BoxCollider"}}, Renderer("CityRamp"), NavArea("Walkable")});
        return o;
    }

    // Where a later template goes: a marked box (no collider) and its spawn point at the kerb.
    json Placeholder(const std::string& kind, const Rect& fp) {
        json o = Obj(kind + "SpawnPoint");
        // The parent gets a position but no scale, so that its children keep their own sizes.
        o["position"] = Vec(fp.cx(), s_.kerbHeight, fp.cz());
        // The pub and the buildings for sale stand houses of their own.
        if (json built = LotContent(kind, fp.w(), fp.d()); !built.empty()) {
            o["children"] = built;
            return o;
        }
        json box = Obj("Placeholder");
        // Relative to the lot: a centre at 4 and a height of 8 make the box stand on the kerb
        // level.
        box["position"] = Vec(0, 4, 0);
        box["scale"] = Vec(fp.w(), 8, fp.d());
        box["components"] = json::array({Renderer("CityPlaceholder")});
        o["children"] = json::array({box});
        // The templates that are built stand on their lot.
        if (kind == "GunStore" || kind == "CharacterSelectionRoom") o["children"].push_back(json{{"template", kind}});
        return o;
    }

    json Park() {
        json park = Obj("Park");
        json kids = json::array();
        Rect pr = ParkRect(), lake = LakeRect(), deep = DeepWaterRect();
        // The water lies half a metre below the banks. With a kerb of 0.2 its level is -0.3, so
        // the lake is 3.7 m deep and the deep water 8.7 m.
        const double lakeBed = -4.0, deepBed = -9.0, water = s_.kerbHeight - 0.5;
        for (auto& r : CutHoles(pr, {lake, deep})) {
            // The grass reaches down to -12, the same depth as the beds, so its sides form the
            // walls of both basins and no gap is left underneath.
            json g = Box("Grass", r, -12.0, s_.kerbHeight, "CityGrass", "Environment");
            g["components"].push_back(NavArea("Grass"));
            kids.push_back(g);
        }
        kids.push_back(Box("LakeBed", lake, -12.0, lakeBed, "CityGrass", "Environment"));
        kids.push_back(Box("DeepWaterBed", deep, -12.0, deepBed, "CityGrass", "Environment"));
        // A slope out of the lake up to its north bank.
        {
            const double kPi = 3.14159265358979323846;
            // From the lake's bed to the top of the bank over 18 m: with a kerb of 0.2 the rise is
            // 4.2 and the slope about 13 degrees.
            double rise = s_.kerbHeight - lakeBed, run = 18.0;
            double deg = std::atan2(rise, run) * 180.0 / kPi;
            // Starts 18 m south of the north bank at bed height. The length is the slanted one,
            // about 18.5 m in that example, so the top edge meets the bank.
            kids.push_back(Ramp("LakeRamp", lake.cx(), lake.z1 - run, 8.0, std::hypot(rise, run), deg, lakeBed));
        }
        auto waterZone = [&](const std::string& name, const Rect& r, double bed, const std::string& component,
                             const std::string& material) {
            json zone = Obj(name);
            zone["layer"] = "Water";
            // The trigger fills the basin from the bed to the water level.
            zone["position"] = Vec(r.cx(), (bed + water) / 2, r.cz());
            zone["scale"] = Vec(r.w(), water - bed, r.d());
            zone["components"] = json::array({json{{"type", "BoxCollider"}, {"isTrigger", true}}, json{{"type", component}}});
            json surface = Obj("WaterSurface");
            // The visible surface is a slab 0.1 thick whose centre is 0.05 below the level, so its
            // top is the water level. It is a separate object without a collider.
            surface["position"] = Vec(r.cx(), water - 0.05, r.cz());
            surface["scale"] = Vec(r.w(), 0.1, r.d());
            surface["components"] = json::array({Renderer(material)});
            kids.push_back(zone);
            kids.push_back(surface);
        };
        waterZone("Lake", lake, lakeBed, "WaterAreaColliderController", "CityWater");
        waterZone("DeepWater", deep, deepBed, "WaterDeathCollider", "CityDeepWater");
        park["children"] = kids;
        return park;
    }

    // One closed walking loop on the sidewalk around each block (and inside the park's edge).
    json Walkways() {
        json walk = Obj("Walkways");
        json kids = json::array();
        int groupIndex = 0;
        auto loop = [&](const std::string& name, const Rect& r, double y) {
            // The counter gives each loop its own prefix, which keeps the point ids below
            // distinct.
            std::string gid = "w" + std::to_string(++groupIndex);
            json g = Obj(name);
            g["id"] = gid;
            json points = json::array();
            json pts = json::array();
            // Corners and points at most 36 m apart between them, counter-clockwise.
            std::array<std::pair<double, double>, 4> corners{
                {{r.x0, r.z0}, {r.x1, r.z0}, {r.x1, r.z1}, {r.x0, r.z1}}};
            int idx = 0;
            for (int c = 0; c < 4; ++c) {
                auto [ax, az] = corners[c];
                auto [bx, bz] = corners[(c + 1) % 4];
                // At least three parts, so a side has two or more points between its corners. A
                // side of 80 m is split into 3 parts of about 26.7 m, one of 180 m into 5 parts of
                // 36 m.
                int parts = std::max(3, static_cast<int>(std::ceil(std::hypot(bx - ax, bz - az) / 36.0)));
                // Stops before the end of the side, because that corner is the first point of the
                // next side. The last side ends at the loop's first point, so no point is doubled.
                for (int k = 0; k < parts; ++k) {
                    double t = static_cast<double>(k) / parts;
                    json p = Obj("WayPoint" + std::to_string(idx));
                    std::string pid = gid + "_" + std::to_string(idx);
                    p["id"] = pid;
                    p["position"] = Vec(ax + (bx - ax) * t, y, az + (bz - az) * t);
                    // Corners only give the path its shape: they are listed among the way points
                    // but get no PedestrianNode and are not counted.
                    if (k != 0) {
                        p["layer"] = "PedestrianNode";
                        p["components"] = json::array(
                            {json{{"type", "PedestrianNode"}, {"wayPointGroup", "@" + gid}},
                             json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec(1, 1, 1)}}});
                        ++counts_.walkwayNodes;
                    }
                    pts.push_back("@" + pid);
                    points.push_back(p);
                    ++idx;
                }
            }
            g["components"] = json::array({json{{"type", "WayPointGroup"}, {"wayPoints", pts}}});
            g["children"] = points;
            kids.push_back(g);
        };
        for (int bz = 0; bz < n_; ++bz)
            for (int bx = 0; bx < n_; ++bx) {
                // The park's four blocks share the one loop added after this one; plazas keep
                // loops of their own.
                if (InPark(bx, bz)) continue;
                loop("Sidewalk" + std::to_string(bx) + "_" + std::to_string(bz),
                     BlockRect(bx, bz).Inset(s_.sidewalkWidth / 2), s_.kerbHeight);
            }
        loop("ParkPath", ParkRect().Inset(s_.sidewalkWidth / 2), s_.kerbHeight);
        walk["children"] = kids;
        return walk;
    }

    // Spots in the parking strip beside the kerb, one or two along one side of each block.
    json Parking() {
        json park = Obj("ParkingSpots");
        json kids = json::array();
        // Its own generator: the kinds parked leave the rest of the city as it was.
        Rng kinds(s_.seed + 7919);
        for (int bz = 0; bz < n_; ++bz)
            for (int bx = 0; bx < n_; ++bx) {
                if (InPark(bx, bz)) continue;
                Rect br = BlockRect(bx, bz);
                // Side and number come from the shared stream, and only the kind of vehicle from
                // the separate generator.
                int side = rng_.Int(0, 3);
                int spots = rng_.Int(1, 2);
                for (int k = 0; k < spots; ++k) {
                    // One spot stands at half the side, two at one third and two thirds.
                    double t = (k + 1.0) / (spots + 1.0);
                    double x, z, yaw;
                    double strip = 1.0;  // from the kerb into the road
                    // The sides are south, east, north and west; the yaw turns the vehicle
                    // parallel to the road on that side.
                    switch (side) {
                        case 0: x = br.x0 + t * br.w(), z = br.z0 - strip, yaw = 90; break;
                        case 1: x = br.x1 + strip, z = br.z0 + t * br.d(), yaw = 0; break;
                        case 2: x = br.x0 + t * br.w(), z = br.z1 + strip, yaw = 270; break;
                        default: x = br.x0 - strip, z = br.z0 + t * br.d(), yaw = 180; break;
                    }
                    json spot = Obj("ParkingSpot");
                    spot["position"] = Vec(x, 0, z);
                    spot["rotation"] = Vec(0, yaw, 0);
                    spot["components"] = json::array({json{{"type", "IdleCarPositioningInEnvironmentHandler"},
                                                           {"_carPrefab", ParkedKind(kinds)},
                                                           {"doReplicateRotations", true}}});
                    kids.push_back(spot);
                    ++counts_.parkingSpots;
                }
            }
        park["children"] = kids;
        return park;
    }

    // Half the parked vehicles are cars; motorbikes, scooters and cycles share the rest.
    static std::string ParkedKind(Rng& rng) {
        // One draw per vehicle: 0 to 49 is a car, 50 to 69 a motorbike, 70 to 84 a scooter and 85
        // to 99 a cycle, so 50, 20, 15 and 15 percent.
        const int roll = rng.Int(0, 99);
        if (roll < 50) return "Car";
        if (roll < 70) return "Motorbike";
        if (roll < 85) return "Scooter";
        return "Cycle";
    }

    // The vehicles that have a place of their own: a helicopter on a roof helipad near the
    // player's start (low enough for the web line and the jet pack) and one on a helipad in the
    // park, a horse in the park, the tank on its lot.
    json Vehicles() {
        json all = Obj("Vehicles");
        json kids = json::array();
        auto pad = [&](const std::string& name, double x, double y, double z, double size) {
            json o = Obj(name);
            // The pad is 0.02 thick, so raising its centre by 0.01 rests it on y. Its top at y +
            // 0.02 is the height given to the helicopters. It has no collider.
            o["position"] = Vec(x, y + 0.01, z);
            o["scale"] = Vec(size, 0.02, size);
            o["components"] = json::array({Renderer("CityHelipad")});
            return o;
        };
        auto place = [&](const std::string& tmpl, const std::string& name, double x, double y, double z, double yaw) {
            json o{{"template", tmpl}, {"name", name}};
            o["position"] = Vec(x, y, z);
            o["rotation"] = Vec(0, yaw, 0);
            return o;
        };
        // The roof: the nearest to the start of those 10 to 20 m high with room for the pad.
        const double start = Line(n_ / 2) + hw_ + s_.sidewalkWidth / 2;
        const Roof* roof = nullptr;
        double best = 1e18;
        for (const Roof& r : roofs_) {
            // The pad is 10 m wide, so a roof of at least 14 m leaves 2 m or more on each side.
            if (r.top < 10 || r.top > 20 || r.fp.w() < 14 || r.fp.d() < 14) continue;
            double d = std::hypot(r.fp.cx() - start, r.fp.cz() - start);
            if (d < best) best = d, roof = &r;
        }
        // A city without a fitting roof gets no helicopter there, and the count says so; the one
        // in the park does not depend on it.
        if (roof) {
            kids.push_back(pad("RoofHelipad", roof->fp.cx(), roof->top, roof->fp.cz(), 10));
            kids.push_back(place("Helicopter", "RoofHelicopter", roof->fp.cx(), roof->top + 0.02, roof->fp.cz(), 0));
            ++counts_.helicopters;
        }
        Rect p = ParkRect();
        const double ground = s_.kerbHeight;
        double hx = p.x0 + 0.30 * p.w(), hz = p.z0 + 0.22 * p.d();
        kids.push_back(pad("ParkHelipad", hx, ground, hz, 12));
        kids.push_back(place("Helicopter", "ParkHelicopter", hx, ground + 0.02, hz, 0));
        ++counts_.helicopters;
        kids.push_back(place("Horse", "Horse", p.x0 + 0.50 * p.w(), ground + 0.05, p.z0 + 0.30 * p.d(), 0));
        ++counts_.horses;
        // A block was found for the tank only if this is not -1; otherwise tankLot_ is still the
        // empty rectangle.
        if (tankBlock_.first >= 0) {
            json lot = Obj("TankLot");
            lot["position"] = Vec(tankLot_.cx(), s_.kerbHeight + 0.01, tankLot_.cz());
            lot["scale"] = Vec(tankLot_.w(), 0.02, tankLot_.d());
            lot["components"] = json::array({Renderer("CityPlaza")});
            kids.push_back(lot);
            // Facing the road to the south, on the block's own paving.
            json spot = Obj("TankSpot");
            spot["position"] = Vec(tankLot_.cx(), s_.kerbHeight, tankLot_.cz());
            spot["rotation"] = Vec(0, 180, 0);
            spot["components"] = json::array({json{{"type", "IdleCarPositioningInEnvironmentHandler"},
                                                   {"_carPrefab", "Tank"},
                                                   {"doReplicateRotations", true}}});
            kids.push_back(spot);
            ++counts_.tanks;
        }
        all["children"] = kids;
        return all;
    }

    json SpawnPoints() {
        json spawns = Obj("SpawnPoints");
        // The player starts on the sidewalk at the corner of the middle crossing.
        json p = Obj("SpawnPoint");
        // Half the sidewalk's width beyond the kerb. With 4 blocks, a 16 m road and a 4 m sidewalk
        // this is 0 + 8 + 2 = 10, so the start is at (10, 10).
        double c = Line(n_ / 2) + hw_ + s_.sidewalkWidth / 2;
        p["position"] = Vec(c, s_.kerbHeight, c);
        spawns["children"] = json::array({p});
        return spawns;
    }

    json Bounds() {
        json b = Obj("Bounds");
        // From the centre outwards: the outer kerb of the ring road, the walls' inner face 12 m
        // further, then the thickness and the top height of the walls.
        double edge = half_ + hw_, outer = edge + 12.0, t = 2.0, h = 40.0;
        json kids = json::array();
        // The verge between the ring road and the walls.
        std::vector<Rect> verge = CutHoles({-outer, -outer, outer, outer}, {{-edge, -edge, edge, edge}});
        for (auto& r : verge) {
            json g = Box("Verge", r, -1.0, s_.kerbHeight, "CityGrass", "Environment");
            g["components"].push_back(NavArea("Grass"));
            kids.push_back(g);
        }
        // The north and south walls run past the verge by one wall thickness at each end, and the
        // east and west walls fit between them, which closes the corners without overlap.
        kids.push_back(Box("WallNorth", {-outer - t, outer, outer + t, outer + t}, -1.0, h, "CityBounds", "Walls"));
        kids.push_back(Box("WallSouth", {-outer - t, -outer - t, outer + t, -outer}, -1.0, h, "CityBounds", "Walls"));
        kids.push_back(Box("WallEast", {outer, -outer, outer + t, outer}, -1.0, h, "CityBounds", "Walls"));
        kids.push_back(Box("WallWest", {-outer - t, -outer, -outer, outer}, -1.0, h, "CityBounds", "Walls"));
        b["children"] = kids;
        return b;
    }
};

// Writes one line for a node without children; a node with children gets its own fields on the
// first line and each child below it, two spaces deeper. It ends without a newline, so the caller
// can add the comma.
void Write(std::ostringstream& out, const json& node, int depth) {
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    if (!node.contains("children")) {
        out << pad << node.dump();
        return;
    }
    json head = node;
    // Works on a copy, so the tree is unchanged. Children are written last, wherever they stood
    // among the fields.
    head.erase("children");
    std::string h = head.dump();
    h.pop_back();  // the closing brace
    // {"name":"A"} has lost its closing brace and goes on as {"name":"A","children":[. A node with
    // no other field leaves just the opening brace, and then no comma is written.
    out << pad << h << (head.size() ? "," : "") << "\"children\":[\n";
    const json& kids = node["children"];
    for (size_t i = 0; i < kids.size(); ++i) {
        Write(out, kids[i], depth + 1);
        out << (i + 1 < kids.size() ? ",\n" : "\n");
    }
    out << pad << "]}";
}

}  // namespace

CitySettings ShippedSettings() { return CitySettings{}; }

// The Builder refers to the settings only during this call. Sizes it refuses come out as
// std::invalid_argument, and counts is then left untouched.
json Generate(const CitySettings& settings, CityCounts* counts) {
    Builder b(settings);
    return b.Build(counts);
}

// A level named "Harbour" gives "HarbourScenery"; the default name has a scenery name of its own.
std::string SceneryName(const CitySettings& settings) {
    return settings.levelName == "GenericLevel" ? "CityScenery" : settings.levelName + "Scenery";
}

json Scenery(const json& level, const std::string& name) {
    // Kept whole, or by the named children of a group; everything else is the city's life.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> kKept = {
        {"Roads", {"RoadSurfaces"}}, {"City", {"Blocks", "Buildings", "Ramps"}}, {"Park", {}}, {"Bounds", {}}};
    json scenery{{"format", 1}, {"name", name}};
    json children = json::array();
    for (const json& child : level.value("children", json::array())) {
        const std::string group = child.value("name", "");
        for (const auto& [keep, parts] : kKept) {
            if (group != keep) continue;
            // An empty list of parts means the group is copied whole, with its components.
            if (parts.empty()) {
                children.push_back(child);
                break;
            }
            // Built anew with just a name and children, so the group's own components are dropped,
            // such as the Graph on Roads, whose nodes are not kept either.
            json part = json::object();
            part["name"] = group;
            json kids = json::array();
            for (const json& k : child.value("children", json::array()))
                if (std::find(parts.begin(), parts.end(), k.value("name", "")) != parts.end()) kids.push_back(k);
            part["children"] = kids;
            children.push_back(part);
            break;
        }
    }
    scenery["children"] = children;
    return scenery;
}

// Fields come out in the order they were added, because the tree uses the ordered JSON type, so
// equal trees give equal text. The file ends with a newline.
std::string Serialize(const json& level) {
    std::ostringstream out;
    Write(out, level, 0);
    out << "\n";
    return out.str();
}

}  // namespace citygen
