/*
 * Chooses which level of detail to show from how much of the view's height the object fills.
 * UpdateLOD compares that fraction with each level's threshold, and Show applies the choice
 * through the renderers' lodCulled flags. A forced level overrides the measurement until it is
 * released, and disabling the group clears the flags.
 */
#include "engine/render/LODGroup.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/RenderModule.hpp"

#include <cmath>

namespace engine {

SKY_DEFINE_RECORD(LOD) {
    r.Field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight);
    r.Field("renderers", &LOD::renderers);
}

SKY_DEFINE_COMPONENT(LODGroup) {
    r.Field("size", &LODGroup::size);
    r.Field("localReferencePoint", &LODGroup::localReferencePoint);
    r.Field("animateCrossFading", &LODGroup::animateCrossFading);
    r.Field("lods", &LODGroup::lodsSlot);
    r.Method("RecalculateBounds", &LODGroup::RecalculateBounds);
    r.MethodFn("ForceLOD", [](LODGroup& self, const Value& v) {
        if (auto i = ValueToInt(v)) self.ForceLOD(*i);
    });
}

LODGroup::LODGroup() { RenderModule::Ensure(); }

void LODGroup::Awake() {
    // An empty slot list is skipped so it does not wipe levels already given through SetLODs.
    if (!lodsSlot.empty()) SetLODs(lodsSlot);
}

void LODGroup::SetLODs(const std::vector<LOD>& lods) {
    // UpdateLOD takes the first level whose height is met, so a later level with a greater height
    // could not be picked.
    for (size_t i = 1; i < lods.size(); ++i)
        if (lods[i].screenRelativeTransitionHeight > lods[i - 1].screenRelativeTransitionHeight)
            Log::Warning(this, "level-of-detail heights should fall from level to level");
    // Renderers dropped from the levels must not stay hidden.
    for (auto& l : lods_)
        for (auto& r : l.renderers)
            if (Renderer* rr = r.get()) rr->lodCulled = false;
    lods_ = lods;
    Show(forced_ >= 0 ? forced_ : 0);
}

void LODGroup::RecalculateBounds() {
    bool any = false;
    Bounds all;
    for (auto& l : lods_)
        for (auto& r : l.renderers)
            if (Renderer* rr = r.get()) {
                Bounds b = rr->bounds();
                if (!any)
                    all = b;
                else
                    all.Encapsulate(b);
                any = true;
            }
    if (!any) return;
    Vector3 s = all.size();
    Vector3 scale = transform()->lossyScale();
    float maxScale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z), 1e-6f});
    // Stored unscaled because RelativeHeight multiplies the scale back in: bounds 6 wide at scale
    // 2 store 3.
    size = std::max({s.x, s.y, s.z}) / maxScale;
    localReferencePoint = transform()->InverseTransformPoint(all.center);
}

void LODGroup::ForceLOD(int index) {
    // An index equal to lodCount() is allowed and hides every level. A negative one releases the
    // force, and the shown level stays until the next update.
    forced_ = index < 0 ? -1 : std::min(index, lodCount());
    if (forced_ >= 0) Show(forced_);
}

float LODGroup::RelativeHeight(const Vector3& viewer, float fov) const {
    Vector3 scale = transform()->lossyScale();
    float worldSize = size * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    float d = Distance(viewer, transform()->TransformPoint(localReferencePoint));
    float halfTan = std::tan(0.5f * Mathf::Clamp(fov, 1e-3f, 179.f) * Mathf::Deg2Rad);
    if (d <= 1e-4f) return 1.f;
    // The view is 2 d tan(fov/2) high at distance d. Size 2 at distance 10 with a 60 degree field
    // gives about 0.17.
    return worldSize / (2.f * d * halfTan);
}

void LODGroup::UpdateLOD(const Vector3& viewer, float fov) {
    if (forced_ >= 0) {
        Show(forced_);
        return;
    }
    // The quality's bias makes objects count as larger on screen.
    float h = RelativeHeight(viewer, fov) * std::max(1e-3f, QualitySettings::lodBias);
    // Past the last level, meaning hidden, unless a threshold is met below.
    int pick = lodCount();
    for (int i = 0; i < lodCount(); ++i)
        if (h >= lods_[static_cast<size_t>(i)].screenRelativeTransitionHeight) {
            pick = i;
            break;
        }
    Show(pick);
}

void LODGroup::UpdateWithoutCamera() { Show(forced_ >= 0 ? forced_ : 0); }

void LODGroup::Show(int index) {
    // Hiding everything first and then revealing one level keeps a renderer shared between levels
    // visible, whatever the order.
    current_ = index;
    // A renderer in several levels is shown when any shown level has it.
    for (auto& l : lods_)
        for (auto& r : l.renderers)
            if (Renderer* rr = r.get()) rr->lodCulled = true;
    if (index >= 0 && index < lodCount())
        for (auto& r : lods_[static_cast<size_t>(index)].renderers)
            if (Renderer* rr = r.get()) rr->lodCulled = false;
}

// Without this, renderers culled by the last choice would stay hidden while the group is off.
void LODGroup::OnDisable() {
    for (auto& l : lods_)
        for (auto& r : l.renderers)
            if (Renderer* rr = r.get()) rr->lodCulled = false;
}

}  // namespace engine
