/*
 * Draws tyre marks as strips in one mesh and makes wheel meshes follow their colliders. A
 * WheelSkidmarks on each wheel hands contact points to a manager's AddSkidMark in the physics step
 * and keeps the returned number to link the next point to it. The manager stores the points in a
 * ring of fixed size and rebuilds the mesh in LateUpdate, at most once a frame, when the updated
 * flag says something was added. Numbers grow without wrapping and are reduced to a slot only on
 * access, which lets RebuildMesh tell whether a predecessor has been overwritten.
 */
#include "vehicles/Skidmarks.hpp"

#include "core/base/GameObjectsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/WheelCollider.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshFilter.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/VehicleControl.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_COMPONENT(Skidmarks) {
    using S = Skidmarks;
    r.Field("maxMarks", &S::maxMarks);
    r.Field("markWidth", &S::markWidth);
    r.Field("groundOffset", &S::groundOffset);
}
SKY_DEFINE_COMPONENT(WaterSkidMarks) {}
SKY_DEFINE_COMPONENT(WheelSkidmarks) {
    using W = WheelSkidmarks;
    r.Field("startSlipValue", &W::startSlipValue);
    r.Field("aIVehicleAdvanceController", &W::aIVehicleAdvanceController);
}
SKY_DEFINE_COMPONENT(CopyWheelPositionAndRotation) {
    r.Field("wheelCollider", &CopyWheelPositionAndRotation::wheelCollider);
    r.Field("rotateMesh", &CopyWheelPositionAndRotation::rotateMesh);
}
SKY_DEFINE_COMPONENT(CopyWheelColliderTransform) {
    r.Field("wheelCollider", &CopyWheelColliderTransform::wheelCollider);
}

// ---------------------------------------------------------------- the managers

Skidmarks* Skidmarks::Ground() {
    for (Skidmarks* m : engine::FindObjectsOfType<Skidmarks>())
        if (!dynamic_cast<WaterSkidMarks*>(m)) return m;
    return nullptr;
}

Skidmarks* Skidmarks::Water() { return engine::FindObjectOfType<WaterSkidMarks>(); }

void Skidmarks::Awake() {
    // At least one slot, because the ring's size is the divisor in every slot calculation. The
    // ring is sized only here; changing maxMarks later does not resize it.
    maxMarks = std::max(1, maxMarks);
    skidmarks.assign(static_cast<size_t>(maxMarks), markSection{});
    engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<engine::MeshFilter>();
    if (!filter->sharedMesh()) filter->SetMesh(std::make_shared<engine::Mesh>());
}

void Skidmarks::Start() {
    // The strips are built in world coordinates.
    if (transform()->position() != engine::Vector3(0, 0, 0)) transform()->SetPosition({0, 0, 0});
}

// In C++ the remainder of a negative number is negative, so n is added and the remainder taken
// again: with 4 slots, index -1 gives slot 3 and index 6 gives slot 2. The ring must not be empty.
const markSection& Skidmarks::Section(int index) const {
    const int n = static_cast<int>(skidmarks.size());
    return skidmarks[static_cast<size_t>(((index % n) + n) % n)];
}

engine::Mesh* Skidmarks::MarksMesh() {
    engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
    return filter ? filter->mesh() : nullptr;
}

// Returns the new mark's running number, to be passed as lastIndex for the next point of the same
// strip, or -1 if nothing was stored. Passing -1 starts a new strip. A strip's first point gets
// its edges only when the second arrives, since the direction is unknown until then.
int Skidmarks::AddSkidMark(const engine::Vector3& pos, const engine::Vector3& normal, float intensity, int lastIndex) {
    if (skidmarks.empty()) return -1;
    if (intensity > 1) intensity = 1;
    else if (intensity < 0) return -1;
    const int n = static_cast<int>(skidmarks.size());
    markSection& mark = skidmarks[static_cast<size_t>(numMarks % n)];
    // Lifted along the normal so the strip does not lie in the same plane as the ground.
    mark.pos = pos + normal * groundOffset;
    mark.normal = normal;
    mark.intensity = intensity;
    mark.lastIndex = lastIndex;
    if (lastIndex != -1) {
        markSection& last = skidmarks[static_cast<size_t>(((lastIndex % n) + n) % n)];
        // Direction of travel crossed with the normal points to the left edge. Moving along +z on
        // level ground gives -x, so a width of 0.4 puts posl 0.2 towards -x and posr 0.2 towards
        // +x. If the point has not moved, the side is zero and both edges meet in the middle, as
        // normalizing a zero vector would give invalid numbers.
        const engine::Vector3 dir = glm::cross(mark.pos - last.pos, normal);
        const engine::Vector3 side = glm::length(dir) < 0.00001f ? engine::Vector3(0, 0, 0) : glm::normalize(dir);
        mark.posl = mark.pos + side * markWidth * 0.5f;
        mark.posr = mark.pos - side * markWidth * 0.5f;
        mark.tangent = engine::Vector4(side.x, side.y, side.z, 1);
        if (last.lastIndex == -1) {
            // A strip's first segment has no length: its start takes this section's edges.
            last.tangent = mark.tangent;
            last.posl = mark.posl;
            last.posr = mark.posr;
        }
    }
    updated = true;
    // The number before the increment; it is left unreduced so that its age can be compared with
    // numMarks.
    return numMarks++;
}

void Skidmarks::RebuildMesh() {
    engine::Mesh* mesh = MarksMesh();
    if (!mesh) return;
    const int n = static_cast<int>(skidmarks.size());
    const int count = std::min(numMarks, n);
    std::vector<engine::Vector3> vertices, normals;
    std::vector<engine::Vector4> tangents;
    std::vector<engine::Color> colors;
    std::vector<engine::Vector2> uvs;
    std::vector<int> triangles;
    // Slots are visited in storage order, which is harmless because each segment brings its own
    // four vertices. With 4 slots and numMarks 6 they hold marks 4, 5, 2 and 3; in a single strip
    // 4 and 5 are drawn, while 3 is left out because its predecessor 2 is not above 6 - 4.
    for (int i = 0; i < count; ++i) {
        const markSection& mark = skidmarks[static_cast<size_t>(i)];
        // Drawn only while its predecessor is still in the ring.
        if (mark.lastIndex == -1 || mark.lastIndex <= numMarks - n) continue;
        const markSection& last = Section(mark.lastIndex);
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {last.posl, last.posr, mark.posl, mark.posr});
        normals.insert(normals.end(), {last.normal, last.normal, mark.normal, mark.normal});
        tangents.insert(tangents.end(), {last.tangent, last.tangent, mark.tangent, mark.tangent});
        // The intensity travels in the vertex alpha, so a segment fades from one mark's strength
        // to the next.
        const engine::Color a(0, 0, 0, last.intensity), b(0, 0, 0, mark.intensity);
        colors.insert(colors.end(), {a, a, b, b});
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        // Two triangles wound the same way, over the vertices in the order old left, old right,
        // new left, new right.
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
    mesh->Clear();
    mesh->vertices = std::move(vertices);
    mesh->normals = std::move(normals);
    mesh->tangents = std::move(tangents);
    mesh->SetTriangles(triangles);
    mesh->colors = std::move(colors);
    mesh->uv = std::move(uvs);
    mesh->RecalculateBounds();
    mesh->MarkChanged();
}

void Skidmarks::GiveWritersToPlayersWheels() {
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    engine::Transform* vehicle = scene ? scene->CurrentPlayer().PlayerTransform() : nullptr;
    if (!vehicle) return;
    if (auto* car = vehicle->GetComponent<VehicleControl>()) wheelCollider = car->GetWheelColliders();
    else if (auto* bike = vehicle->GetComponent<BikeControl>()) wheelCollider = bike->GetWheelColliders();
    // Wheels that already have a writer are skipped, so boarding the same vehicle again adds no
    // second one.
    for (auto& wheel : wheelCollider)
        if (engine::WheelCollider* w = wheel.get(); w && !w->GetComponent<WheelSkidmarks>())
            w->gameObject()->AddComponent<WheelSkidmarks>();
}

void Skidmarks::LateUpdate() {
    if (!PlayerCharacterScriptsContainer::Instance()) return;
    GameObjectsContainer* scene = GameObjectsContainer::Instance();
    // On foot the wheel list is emptied so that the next ride looks up its own wheels. The mesh
    // stays as it was, and a pending updated flag waits until the player rides again.
    if (!scene || scene->CurrentPlayer().IsOnFoot()) {
        wheelCollider.clear();
        return;
    }
    if (wheelCollider.empty()) GiveWritersToPlayersWheels();
    if (!updated) return;
    updated = false;
    RebuildMesh();
}

// ---------------------------------------------------------------- the writer on a wheel

void WheelSkidmarks::Start() {
    if (!aIVehicleAdvanceController) aIVehicleAdvanceController = GetComponentInParent<AIVehicleAdvanceController>();
    rb = GetComponentInParent<engine::Rigidbody>();
    wheel_col = GetComponent<engine::WheelCollider>();
    // Both managers are looked up once, so they have to exist by now. A missing one is only warned
    // about; FixedUpdate then draws nothing on that surface.
    skidmarks = Skidmarks::Ground();
    if (!skidmarks) engine::Log::Warning(this, "No skidmarks object found. Skidmarks will not be drawn");
    waterSkidMarks = Skidmarks::Water();
    if (!waterSkidMarks) engine::Log::Warning(this, "No skidmarks object found. Skidmarks will not be drawn");
}

// Extends the current strip while the wheel slides sideways and ends it otherwise. Without the
// vehicle controller nothing is written.
void WheelSkidmarks::FixedUpdate() {
    if (!aIVehicleAdvanceController) return;
    engine::WheelCollider* wheel = wheel_col.get();
    float slip = 0;
    // A wheel in the air counts as slip 0, which ends its strip, and the old contact is wiped so
    // it cannot be taken for a current one.
    if (wheel && wheel->GetGroundHit(GroundHit)) slip = GroundHit.sidewaysSlip;
    else GroundHit = engine::WheelHit{};
    if (std::abs(slip) > startSlipValue) {
        Skidmarks* marks = aIVehicleAdvanceController->isVehicleIsJetSki ? waterSkidMarks.get() : skidmarks.get();
        if (!marks) return;
        const engine::Vector3 velocity = rb ? rb->velocity() : engine::Vector3(0, 0, 0);
        // Placed two physics steps ahead along the velocity: at 20 units per second and a step of
        // 0.02 s that is 0.8 units.
        const engine::Vector3 at = GroundHit.point + 2.f * engine::Time::fixedDeltaTime() * velocity;
        const bool starts = lastSkidmark == -1;
        // The sign of the slip only tells the side, so its size counts. Half of it is the
        // intensity: slip 0.6 gives 0.3, and from 2 upward the mark is at full strength.
        lastSkidmark = marks->AddSkidMark(at, GroundHit.normal, std::abs(slip) * 0.5f, lastSkidmark);
        if (starts && lastSkidmark != -1)
            engine::Report::Note("skid marks started", {{"wheel", gameObject()->name},
                                                        {"slip", slip},
                                                        {"marks", marks->numMarks},
                                                        {"ring", marks->maxMarks},
                                                        {"position", engine::Json::array({at.x, at.y, at.z})}});
    } else {
        // The next slide starts a new strip instead of being joined to this one across the gap.
        lastSkidmark = -1;
    }
}

// ---------------------------------------------------------------- wheel mesh followers

void CopyWheelPositionAndRotation::Update() {
    engine::WheelCollider* wheel = wheelCollider.get();
    if (!wheel) {
        engine::Log::Error(this, "Wheel Collider not assigned to the script.");
        return;
    }
    engine::Vector3 position;
    engine::Quaternion rotation;
    wheel->GetWorldPose(position, rotation);
    transform()->SetPosition(position);
    if (rotateMesh) {
        transform()->SetRotation(rotation);
    } else {
        // Only the heading is kept, so the mesh steers with the wheel but does not roll or tilt.
        const float heading = engine::EulerAngles(rotation).y;
        transform()->SetRotation(engine::AngleAxis(heading, engine::Vec3::up));
    }
}

void CopyWheelColliderTransform::LateUpdate() {
    engine::WheelCollider* wheel = wheelCollider.get();
    if (!wheel) return;
    // Counted in turns: 300 rpm over a frame of 0.02 s adds 0.1, which is 36 degrees below. A
    // negative rpm turns it back.
    totalRotations += wheel->rpm() / 60.f * engine::Time::deltaTime();
    // Replaces the whole local rotation with the roll, so steering has to come from a parent.
    transform()->SetLocalRotation(engine::AngleAxis(totalRotations * 360.f, engine::Vec3::right));
}
