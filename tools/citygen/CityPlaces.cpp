#include "CityPlaces.hpp"

#include <cmath>

namespace citygen {

using json = nlohmann::ordered_json;

namespace {

// Centimetres, as the rest of the level.
json Vec(double x, double y, double z) {
    auto r = [](double v) {
        double c = std::round(v * 100.0) / 100.0;
        return c == 0.0 ? 0.0 : c;
    };
    return json::array({r(x), r(y), r(z)});
}

// The house: a solid, climbable box 2 m inside the footprint on every side.
json House(const std::string& name, double width, double depth, double height, const std::string& material) {
    return json{{"name", name},
                {"tag", "Wall"},
                {"layer", "Walls"},
                {"position", Vec(0, height / 2, 0)},
                {"scale", Vec(width - 4, height, depth - 4)},
                {"components", json::array({json{{"type", "BoxCollider"}},
                                            json{{"type", "MeshRenderer"}, {"primitive", "Cube"}, {"material", material}}})}};
}

struct ForSale {
    const char* name;
    const char* description;
    int price, resale, rentAnHour;
    double height;
};
// The buildings for sale, in the order of their lots; the rating starts below full for each.
constexpr ForSale kForSale[] = {
    {"Corner Flats", "Small flats over a corner shop.", 20000, 15000, 40, 16},
    {"Market Hall", "A covered market with stalls to let.", 35000, 26000, 60, 12},
    {"Office Block", "Offices let by the floor.", 50000, 40000, 100, 30},
    {"Sky Lofts", "Lofts with a view over the whole city.", 80000, 64000, 150, 44},
};
constexpr int kKinds = static_cast<int>(sizeof(kForSale) / sizeof(kForSale[0]));

}  // namespace

json LotContent(const std::string& kind, double width, double depth) {
    const double front = -(depth - 4) / 2;
    if (kind == "Pub") {
        return json::array({House("PubHouse", width, depth, 9, "CityPubWall"),
                            json{{"template", "Pub"}, {"position", Vec(0, 0, front)}}});
    }
    const std::string prefix = "RentBuilding";
    if (kind.rfind(prefix, 0) != 0 || kind.size() == prefix.size()) return json::array();
    int number = 0;
    for (size_t i = prefix.size(); i < kind.size(); ++i) {
        if (kind[i] < '0' || kind[i] > '9' || number > 9999) return json::array();
        number = number * 10 + (kind[i] - '0');
    }
    if (number < 1) return json::array();
    // Past the table the buildings repeat it, told apart by their number.
    const ForSale& b = kForSale[(number - 1) % kKinds];
    std::string name = b.name;
    if (number > kKinds) name += " " + std::to_string(number);
    json entrance{{"template", "RentBuilding"}, {"position", Vec(0, 0, front)}};
    entrance["components"] = json::array({json{{"type", "PropertyController"},
                                               {"propertyName", name},
                                               {"propertyDescription", b.description},
                                               {"propertyIndex", std::to_string(number - 1)},
                                               {"priceBaseValue", b.price},
                                               {"resaleBaseValue", b.resale},
                                               {"rentBasePrice", b.rentAnHour}}});
    return json::array({House("RentHouse", width, depth, b.height, "CityRentWall"), entrance});
}

}  // namespace citygen
