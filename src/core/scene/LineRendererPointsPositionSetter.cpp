/*
 * Copies positions both ways between a line and this object's children. Update makes the line
 * follow the children, while SetPointsPositionsToObjectAfterSimplified moves the children onto the
 * line's points and switches Update's copying off.
 */
#include "core/scene/LineRendererPointsPositionSetter.hpp"

#include "engine/GameObject.hpp"
#include "engine/Runtime.hpp"
#include "engine/Transform.hpp"
#include "engine/render/LineRenderer.hpp"

using L = LineRendererPointsPositionSetter;

SKY_DEFINE_COMPONENT(LineRendererPointsPositionSetter) {
    r.Field("lineRenderer", &L::lineRenderer);
    r.Field("isRunningUpdate", &L::isRunningUpdate);
    r.Method("SetPointsPositionsToObjectAfterSimplified", &L::SetPointsPositionsToObjectAfterSimplified);
}

void L::Update() {
    if (!isRunningUpdate || !lineRenderer) return;
    const int n = transform()->childCount();
    lineRenderer->SetPositionCount(n);
    for (int i = 0; i < n; ++i) lineRenderer->SetPosition(i, transform()->GetChild(i)->position());
}

void L::SetPointsPositionsToObjectAfterSimplified() {
    // Left on, Update would cut the line down to the child count whenever there are fewer children
    // than points.
    isRunningUpdate = false;
    if (!lineRenderer) return;
    const int points = lineRenderer->positionCount();
    // Collected first, because detaching inside the loop would shift the child indices. With 5
    // children and 3 points, children 3 and 4 end up here.
    std::vector<engine::Transform*> extra;
    for (int i = 0; i < transform()->childCount(); ++i) {
        engine::Transform* child = transform()->GetChild(i);
        if (i < points)
            child->SetPosition(lineRenderer->GetPosition(i));
        else
            extra.push_back(child);
    }
    // Gone at the end of the frame (the engine destroys nothing mid-frame); detached now so the
    // children count is the point count at once.
    for (engine::Transform* child : extra) {
        child->SetParent(nullptr);
        engine::Destroy(child->gameObject());
    }
}
