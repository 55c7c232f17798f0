#pragma once
// What stands on the lots the city keeps for the pub and the buildings for sale: a house sized to
// its lot and, on the house's front, the template of its entrance. Placed by rule, with no random
// number drawn, so the rest of the city comes out the same with or without them.
#include <nlohmann/json.hpp>

#include <string>

namespace citygen {

// The children of a lot's spawn point for `kind` ("Pub", or a "RentBuildingN" lot that has a house
// for sale), in the spawn point's frame: its origin on the kerb at the middle of a footprint
// `width` by `depth` metres whose -z side faces the sidewalk. Empty for any other kind.
nlohmann::ordered_json LotContent(const std::string& kind, double width, double depth);

}  // namespace citygen
