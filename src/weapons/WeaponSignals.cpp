// The effect pool serves the core floor's scene helpers.
#include "core/base/GameSignals.hpp"
#include "weapons/OstrevoObjectPool.hpp"

namespace {
const bool connected = [] {
    GameSignals::PooledEffectRequested().AddListener(
        [](int index, engine::Vector3 position, engine::Quaternion rotation) {
            if (OstrevoObjectPool* pool = OstrevoObjectPool::Instance()) pool->SpawnPooledObj(index, position, rotation);
        });
    return true;
}();
}  // namespace
