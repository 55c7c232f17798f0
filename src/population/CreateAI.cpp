#include "population/CreateAI.hpp"

SKY_DEFINE_COMPONENT(CreateAI) {
    Singleton<CreateAI>::ReflectSingleton(r);
    r.Field("currentPlayerVelocity", &CreateAI::currentPlayerVelocity);
    r.Field("vehicleLayerMask", &CreateAI::vehicleLayerMask);
    r.Field("pedestrianNodeMask", &CreateAI::pedestrianNodeMask);
}
