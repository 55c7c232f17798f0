#include "core/flow/debug/ReferencesToAllNegativeScales.hpp"

#include "engine/GameObject.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"

using R = ReferencesToAllNegativeScales;

SKY_DEFINE_COMPONENT(ReferencesToAllNegativeScales) {
    r.Field("allChilds", &R::allChilds);
    r.Field("allChildsWithNegativeSize", &R::allChildsWithNegativeSize);
    r.Method("GetAllChilds", &R::GetAllChilds);
    r.Method("GetAllChildsWithNegativeSize", &R::GetAllChildsWithNegativeSize);
    r.Method("MakeChildsScaleToPositive", &R::MakeChildsScaleToPositive);
}

namespace {
void Collect(engine::Transform* t, std::vector<engine::Ref<engine::Transform>>& out) {
    out.emplace_back(t);
    for (int i = 0; i < t->childCount(); ++i) Collect(t->GetChild(i), out);
}
bool Negative(const engine::Vector3& s) { return s.x < 0 || s.y < 0 || s.z < 0; }
}  // namespace

void R::GetAllChilds() {
    allChilds.clear();
    Collect(transform(), allChilds);
}

void R::GetAllChildsWithNegativeSize() {
    allChildsWithNegativeSize.clear();
    for (auto& t : allChilds)
        if (t && Negative(t->lossyScale()) && t->GetComponent<engine::BoxCollider>()) allChildsWithNegativeSize.push_back(t);
}

void R::MakeChildsScaleToPositive() {
    for (auto& t : allChildsWithNegativeSize) {
        if (!t) continue;
        const engine::Vector3 world = t->lossyScale();
        engine::Vector3 local = t->localScale();
        if (world.x < 0) local.x = -local.x;
        if (world.y < 0) local.y = -local.y;
        if (world.z < 0) local.z = -local.z;
        t->SetLocalScale(local);
    }
}
