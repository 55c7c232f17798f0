/*
 * Registers the camera settings by name; the camera controller reads the offset and its override
 * flag from the follow target.
 */
#include "core/camera/CM_CameraConfig.hpp"

SKY_DEFINE_COMPONENT(CM_CameraConfig) {
    r.Field("follow", &CM_CameraConfig::follow);
    r.Field("lookAt", &CM_CameraConfig::lookAt);
    r.Field("targetedPlayerState", &CM_CameraConfig::targetedPlayerState);
    r.Field("offset", &CM_CameraConfig::offset);
    r.Field("forceOverrideValues", &CM_CameraConfig::forceOverrideValues);
}
