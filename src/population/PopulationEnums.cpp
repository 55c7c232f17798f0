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
        using T = TrafficMode;
        engine::RegisterEnum<T>({{"Go", T::Go}, {"Wait", T::Wait}, {"Stop", T::Stop}});
    }
};
const RegisterPopulationEnums registerPopulationEnums;
}  // namespace
