#include "population/PopulationEnums.hpp"

#include "engine/Reflect.hpp"

namespace {
struct RegisterPopulationEnums {
    RegisterPopulationEnums() {
        using S = VehicleStatus;
        engine::RegisterEnum<S>({{"EmptyOff", S::EmptyOff},
                                 {"EmptyOn", S::EmptyOn},
                                 {"AI", S::AI},
                                 {"Player", S::Player},
                                 {"Chasing", S::Chasing},
                                 {"FollowingPath", S::FollowingPath}});
    }
};
const RegisterPopulationEnums registerPopulationEnums;
}  // namespace
