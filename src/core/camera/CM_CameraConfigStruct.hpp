#pragma once
// A stored orbit-camera preset. Nothing reads it while the game runs; designers copy it onto
// the rig's orbit cameras.
#include "core/base/EnumsClass.hpp"
#include "engine/camera/CameraTypes.hpp"

#include <array>

// Screen position of the target for one orbit (0.5, 0.5 is the centre).
struct OffsetsForCamera {
    SKY_RECORD(OffsetsForCamera)
public:
    float x = 0.5f;
    float y = 0.5f;
};

struct CameraAxisRecentering {
    SKY_RECORD(CameraAxisRecentering)
public:
    bool m_enabled = false;
    float m_WaitTime = 1;
    float m_RecenteringTime = 2;
};

enum class CameraHeadingDefinition : int32_t { PositionDelta = 0, Velocity = 1, TargetForward = 2, WorldForward = 3 };

struct CameraHeading {
    SKY_RECORD(CameraHeading)
public:
    CameraHeadingDefinition m_Definition = CameraHeadingDefinition::TargetForward;
    int m_VelocityFilterStrength = 4;
    float m_Bias = 0;
};

struct CM_CameraConfigStruct {
    SKY_RECORD(CM_CameraConfigStruct)
public:
    // Top, middle and bottom orbits.
    std::array<engine::CameraOrbit, 3> m_Orbits{
        {engine::CameraOrbit{5.25f, 4.5f}, engine::CameraOrbit{2.715f, 6.f}, engine::CameraOrbit{0.6f, 3.75f}}};
    CameraAxisRecentering m_XAxisRecentering;
    CameraAxisRecentering m_YAxisRecentering;
    CameraHeading m_Heading;
    std::array<OffsetsForCamera, 3> screenOffset{{{0.5f, 0.5f}, {0.5f, 0.55f}, {0.5f, 0.7f}}};
    engine::CameraBindingMode bindingMode = engine::CameraBindingMode::LockToTargetWithWorldUp;
    CameraState _state = CameraState::TPSimpleCamera;

    CameraState State() const { return _state; }
};
