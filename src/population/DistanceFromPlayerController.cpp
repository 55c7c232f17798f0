#include "population/DistanceFromPlayerController.hpp"

SKY_DEFINE_COMPONENT(DistanceFromPlayerController) {
    r.Field("distanceFromPlayerValue", &DistanceFromPlayerController::distanceFromPlayerValue);
}
