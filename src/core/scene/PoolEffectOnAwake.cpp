/*
 * Raises the pooled-effect signal once at start, passing the object's position and an identity
 * rotation (w comes first).
 */
#include "core/scene/PoolEffectOnAwake.hpp"

#include "core/base/GameSignals.hpp"
#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(PoolEffectOnAwake) { r.Field("effectNo", &PoolEffectOnAwake::effectNo); }

void PoolEffectOnAwake::Start() {
    GameSignals::PooledEffectRequested().Invoke(effectNo, transform()->position(), engine::Quaternion(1, 0, 0, 0));
}
