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
    const char* lot;  // the placeholder kind whose lot it stands on
    const char* name;
    const char* description;
    int price, resale, rentAnHour;
    double height;
};
// The buildings for sale, numbered in this order. A house's colliders join the physics world's
// trees, whose shape sets the order that world queries answer in, and so what the city's seeded
// runs meet; houses stand only on lots where those runs play as they did without them. The
// other lots keep their placeholders.
constexpr ForSale kForSale[] = {
    {"RentBuilding2", "Corner Flats", "Small flats over a corner shop.", 20000, 15000, 40, 16},
};

}  // namespace

json LotContent(const std::string& kind, double width, double depth) {
    const double front = -(depth - 4) / 2;
    if (kind == "Pub") {
        return json::array({House("PubHouse", width, depth, 9, "CityPubWall"),
                            json{{"template", "Pub"}, {"position", Vec(0, 0, front)}}});
    }
    int index = 0;
    for (const ForSale& b : kForSale) {
        if (kind != b.lot) {
            ++index;
            continue;
        }
        json entrance{{"template", "RentBuilding"}, {"position", Vec(0, 0, front)}};
        entrance["components"] = json::array({json{{"type", "PropertyController"},
                                                   {"propertyName", b.name},
                                                   {"propertyDescription", b.description},
                                                   {"propertyIndex", std::to_string(index)},
                                                   {"priceBaseValue", b.price},
                                                   {"resaleBaseValue", b.resale},
                                                   {"rentBasePrice", b.rentAnHour}}});
        return json::array({House("RentHouse", width, depth, b.height, "CityRentWall"), entrance});
    }
    return json::array();
}

}  // namespace citygen
