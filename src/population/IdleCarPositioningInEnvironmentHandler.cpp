#include "population/IdleCarPositioningInEnvironmentHandler.hpp"

SKY_DEFINE_COMPONENT(IdleCarPositioningInEnvironmentHandler) {
    using H = IdleCarPositioningInEnvironmentHandler;
    r.Field("_carPrefab", &H::_carPrefab);
    r.Field("doOverrideCars", &H::doOverrideCars);
    r.Field("carsToInstantiate", &H::carsToInstantiate);
    r.Field("isPoliceCar", &H::isPoliceCar);
    r.Field("currentStarNo", &H::currentStarNo);
    r.Field("carPositionOffset", &H::carPositionOffset);
    r.Field("doReplicateRotations", &H::doReplicateRotations);
    r.Field("doAddVehicleCheckPointScript", &H::doAddVehicleCheckPointScript);
    r.Field("instantiateDriverOnStart", &H::instantiateDriverOnStart);
    r.Field("dontDisableWhenOutOfDistance", &H::dontDisableWhenOutOfDistance);
    r.Field("instantiatedCarInstance", &H::instantiatedCarInstance);
}
