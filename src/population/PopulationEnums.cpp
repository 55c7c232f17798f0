/*
 * Registers the text names of four enumerations with the reflection layer. The work sits in the
 * constructor of a namespace-scope constant, so it runs during static initialisation and nothing
 * has to call it.
 */
#include "population/PopulationEnums.hpp"

#include "engine/Reflect.hpp"

namespace {
struct RegisterPopulationEnums {
    RegisterPopulationEnums() {
        using S = VehicleStatus;
        // The pairs are written by hand: an enumerator added to the header needs its own entry
        // here too.
        engine::RegisterEnum<S>({{"EmptyOff", S::EmptyOff},
                                 {"EmptyOn", S::EmptyOn},
                                 {"AI", S::AI},
                                 {"Player", S::Player},
                                 {"Chasing", S::Chasing},
                                 {"FollowingPath", S::FollowingPath}});
        using T = TrafficMode;
        engine::RegisterEnum<T>({{"Go", T::Go}, {"Wait", T::Wait}, {"Stop", T::Stop}});
        using W = WayMove;
        engine::RegisterEnum<W>({{"Center", W::Center}, {"Right", W::Right}, {"Left", W::Left}});
        using A = CurrentVehicleAutoState;
        engine::RegisterEnum<A>({{"None", A::None}, {"Braking", A::Braking}, {"Racing", A::Racing}});
    }
};
const RegisterPopulationEnums registerPopulationEnums;
}  // namespace
