/*
 * Stores the rotation once in Awake and writes it back each LateUpdate.
 */
#include "missions/HUDKeepRotation.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(HUDKeepRotation) {}

void HUDKeepRotation::Awake() { rotation_ = transform()->rotation(); }
void HUDKeepRotation::LateUpdate() { transform()->SetRotation(rotation_); }
