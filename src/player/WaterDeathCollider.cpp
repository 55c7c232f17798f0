#include "player/WaterDeathCollider.hpp"

SKY_DEFINE_COMPONENT(WaterDeathCollider) {
    r.Field("timeInCollision", &WaterDeathCollider::timeInCollision);
    r.Field("didLevelFailedCalled", &WaterDeathCollider::didLevelFailedCalled);
}
