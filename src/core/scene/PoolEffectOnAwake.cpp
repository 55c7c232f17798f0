#include "core/scene/PoolEffectOnAwake.hpp"

#include "engine/Transform.hpp"
#include "weapons/OstrevoObjectPool.hpp"

SKY_DEFINE_COMPONENT(PoolEffectOnAwake) { r.Field("effectNo", &PoolEffectOnAwake::effectNo); }

void PoolEffectOnAwake::Start() {
    if (OstrevoObjectPool* pool = OstrevoObjectPool::Instance())
        pool->SpawnPooledObj(effectNo, transform()->position(), engine::Quaternion(1, 0, 0, 0));
}
