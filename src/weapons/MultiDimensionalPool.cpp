/*
 * Registers a pool entry's settings and state by name; pooledObjs stays out, being filled at run
 * time.
 */
#include "weapons/MultiDimensionalPool.hpp"

SKY_DEFINE_RECORD(MultiDimensionalPool) {
    using M = MultiDimensionalPool;
    r.Field("prefabNameString", &M::prefabNameString);
    r.Field("poolSize", &M::poolSize);
    r.Field("nextActive", &M::nextActive);
    r.Field("alreadyPooled", &M::alreadyPooled);
    r.Field("ignorePlayerCollision", &M::ignorePlayerCollision);
}
