#pragma once
// Tyre marks on the ground (`Skidmarks`) and wakes on the water (`WaterSkidMarks`, the same
// behaviour): one manager per kind in the scene keeps a ring of `maxMarks` mark sections and
// turns them into one world-space mesh in the frames after a section was added, while the player
// drives. A writer on each wheel (`WheelSkidmarks`) adds a section every physics step its wheel
// slides sideways past `startSlipValue`, chaining the sections of one slide into a strip; the
// managers give writers to the wheels of whatever the player drives. Two followers make wheel
// meshes track wheel colliders for vehicles the physics controllers do not pose.
#include "engine/Math.hpp"
#include "engine/Reflect.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <vector>

class AIVehicleAdvanceController;
namespace engine {
class Mesh;
class Rigidbody;
class WheelCollider;
}  // namespace engine

struct markSection {
    engine::Vector3 pos{0, 0, 0};
    engine::Vector3 normal{0, 0, 0};
    engine::Vector4 tangent{0, 0, 0, 0};
    engine::Vector3 posl{0, 0, 0};
    engine::Vector3 posr{0, 0, 0};
    float intensity = 0;
    int lastIndex = -1;
};

class Skidmarks : public engine::Component {
    SKY_COMPONENT(Skidmarks, engine::Component)
public:
    int maxMarks = 1024;
    float markWidth = 0.275f;
    float groundOffset = 0.02f;
    int numMarks = 0;
    std::vector<markSection> skidmarks;
    bool updated = false;
    std::vector<engine::Ref<engine::WheelCollider>> wheelCollider;

    // A section at `pos` continuing the strip of `lastIndex` (-1 starts one). Returns its
    // index, or -1 when nothing was added (a negative intensity).
    int AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, float intensity, int lastIndex);
    // The section that index lives in (index mod maxMarks).
    const markSection& Section(int index) const;
    // The mesh is rebuilt from the ring now (normally after the frame a section was added).
    void RebuildMesh();
    engine::Mesh* MarksMesh();
    // The scene's manager of each kind (null when it has none).
    static Skidmarks* Ground();
    static Skidmarks* Water();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void GiveWritersToPlayersWheels();
};

class WaterSkidMarks : public Skidmarks {
    SKY_COMPONENT(WaterSkidMarks, Skidmarks)
};

class WheelSkidmarks : public engine::Component {
    SKY_COMPONENT(WheelSkidmarks, engine::Component)
public:
    engine::Ref<engine::Rigidbody> rb;
    float startSlipValue = 0.4f;
    engine::Ref<Skidmarks> skidmarks;
    engine::Ref<Skidmarks> waterSkidMarks;
    int lastSkidmark = -1;
    engine::Ref<engine::WheelCollider> wheel_col;
    engine::WheelHit GroundHit;
    engine::Ref<AIVehicleAdvanceController> aIVehicleAdvanceController;

    void Start() override;
    void FixedUpdate() override;
};

class CopyWheelPositionAndRotation : public engine::Component {
    SKY_COMPONENT(CopyWheelPositionAndRotation, engine::Component)
public:
    engine::Ref<engine::WheelCollider> wheelCollider;
    bool rotateMesh = true;
    void Update() override;
};

class CopyWheelColliderTransform : public engine::Component {
    SKY_COMPONENT(CopyWheelColliderTransform, engine::Component)
public:
    engine::Ref<engine::WheelCollider> wheelCollider;
    float totalRotations = 0;
    void LateUpdate() override;
};
