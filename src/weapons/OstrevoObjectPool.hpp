#pragma once
// The cyclic effect pool: a registry of entries, each a template and a pool size. An entry's
// copies are made on its first use and then handed out in turn, without growth and without a
// search for a free copy (a copy still in use when its turn comes is simply moved).
#include "core/base/Singleton.hpp"
#include "engine/Math.hpp"
#include "weapons/MultiDimensionalPool.hpp"

#include <vector>

class OstrevoObjectPool : public Singleton<OstrevoObjectPool> {
    SKY_COMPONENT(OstrevoObjectPool, Singleton<OstrevoObjectPool>)
public:
    engine::Ref<engine::Transform> myTransform;
    // An entry's place in the list is its registry index.
    std::vector<MultiDimensionalPool> objRegistry;
    std::string objectPrefabReference;

    // The next copy of the entry, active and placed. Null, with a log line, for an index
    // outside the registry or an entry without copies.
    engine::GameObject* SpawnPooledObj(int objRegIndex, const engine::Vector3& position,
                                       const engine::Quaternion& rotation);
    // With the safety check, a copy still active is recycled and handed back inactive.
    engine::GameObject* SpawnPooledObj(int objRegIndex, const engine::Vector3& position,
                                       const engine::Quaternion& rotation, bool doApplySafetyCheck);
    // Puts the copy back under the pool, inactive.
    engine::GameObject* RecyclePooledObj(int objRegIndex, engine::GameObject* obj);
    void RunLoopToPoolSpecific(int objRegIndex);

    void Awake() override;

private:
    bool ValidIndex(int objRegIndex, const char* operation) const;
};
