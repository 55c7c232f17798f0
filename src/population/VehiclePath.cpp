/*
 * Gives every node of a lane the first node's mode, once, at start-up.
 */
#include "population/VehiclePath.hpp"

#include "engine/Transform.hpp"
#include "population/Node.hpp"

SKY_DEFINE_COMPONENT(VehiclePath) {
    r.Field("firstNode", &VehiclePath::firstNode);
    r.Field("pathColor", &VehiclePath::pathColor);
}

void VehiclePath::Start() {
    engine::Transform* self = transform();
    if (self->childCount() == 0) return;
    // Child order decides: child 0 replaces whatever firstNode held before. Children without a
    // Node are skipped below.
    firstNode = self->GetChild(0);
    Node* first = firstNode->GetComponent<Node>();
    if (!first) return;
    for (int i = 0; i < static_cast<int>(self->childCount()); ++i)
        if (Node* node = self->GetChild(i)->GetComponent<Node>()) node->mode = first->mode;
}
