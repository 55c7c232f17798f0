/*
 * Registers the orbit-camera preset and the small records nested in it under their member names,
 * so a whole preset can be stored as data.
 */
#include "core/camera/CM_CameraConfigStruct.hpp"

#include "engine/Reflect.hpp"

SKY_DEFINE_RECORD(OffsetsForCamera) {
    r.Field("x", &OffsetsForCamera::x);
    r.Field("y", &OffsetsForCamera::y);
}

SKY_DEFINE_RECORD(CameraAxisRecentering) {
    r.Field("m_enabled", &CameraAxisRecentering::m_enabled);
    r.Field("m_WaitTime", &CameraAxisRecentering::m_WaitTime);
    r.Field("m_RecenteringTime", &CameraAxisRecentering::m_RecenteringTime);
}

SKY_DEFINE_RECORD(CameraHeading) {
    // The enum's names are registered along with the record that holds such a value; a new
    // enumerator needs an entry here too.
    engine::RegisterEnum<CameraHeadingDefinition>({{"PositionDelta", CameraHeadingDefinition::PositionDelta},
                                                   {"Velocity", CameraHeadingDefinition::Velocity},
                                                   {"TargetForward", CameraHeadingDefinition::TargetForward},
                                                   {"WorldForward", CameraHeadingDefinition::WorldForward}});
    r.Field("m_Definition", &CameraHeading::m_Definition);
    r.Field("m_VelocityFilterStrength", &CameraHeading::m_VelocityFilterStrength);
    r.Field("m_Bias", &CameraHeading::m_Bias);
}

SKY_DEFINE_RECORD(CM_CameraConfigStruct) {
    using S = CM_CameraConfigStruct;
    r.Field("m_Orbits", &S::m_Orbits);
    r.Field("m_XAxisRecentering", &S::m_XAxisRecentering);
    r.Field("m_YAxisRecentering", &S::m_YAxisRecentering);
    r.Field("m_Heading", &S::m_Heading);
    // Paired by index with m_Orbits: by default the third orbit, {0.6, 3.75}, goes with the screen
    // position (0.5, 0.7).
    r.Field("screenOffset", &S::screenOffset);
    r.Field("bindingMode", &S::bindingMode);
    r.Field("_state", &S::_state);
}
