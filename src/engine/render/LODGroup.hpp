#pragma once
// Level of detail: renderer sets shown by how tall the object appears on screen.
// Each level lists its renderers and the screen-relative height above which it is used;
// below the last level the object is culled.
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Reflect.hpp"
#include "engine/render/Renderer.hpp"

#include <vector>

namespace engine {

struct LOD {
    SKY_RECORD(LOD)
public:
    float screenRelativeTransitionHeight = 0.5f;  // 0..1, descending from level to level
    std::vector<Ref<Renderer>> renderers;
    LOD() = default;
    LOD(float height, std::vector<Ref<Renderer>> rs) : screenRelativeTransitionHeight(height), renderers(std::move(rs)) {}
};

class LODGroup final : public Component {
    SKY_COMPONENT(LODGroup, Component)
public:
    LODGroup();

    float size = 1;  // world size of the object along its largest axis (before scale)
    Vector3 localReferencePoint{0, 0, 0};
    bool animateCrossFading = false;

    int lodCount() const { return static_cast<int>(lods_.size()); }
    const std::vector<LOD>& GetLODs() const { return lods_; }
    void SetLODs(const std::vector<LOD>& lods);
    // Size and reference point from the bounds of every renderer in the levels.
    void RecalculateBounds();
    // Pins a level (-1 gives the choice back to the camera).
    void ForceLOD(int index);
    // The level shown now; lodCount() when culled.
    int currentLOD() const { return current_; }

    // Height on screen relative to the screen height for a camera at `viewer` with a vertical
    // field of view of `fieldOfView` degrees.
    float RelativeHeight(const Vector3& viewer, float fieldOfView) const;
    // Picks the level for that viewer (or the forced one) and marks the renderers.
    void UpdateLOD(const Vector3& viewer, float fieldOfView);
    // With no camera: level 0, or the forced level.
    void UpdateWithoutCamera();

    void OnDisable() override;

    // The loader's slot for the levels.
    std::vector<LOD> lodsSlot;
    void Awake() override;

private:
    void Show(int index);
    std::vector<LOD> lods_;
    int forced_ = -1;
    int current_ = 0;
};

}  // namespace engine
