/*
 * Registers the singleton base's fields and five lists of asset names for reflection, so the lists
 * can be filled from data, not code.
 */
#include "missions/CheatsCodePrefabsContainer.hpp"

SKY_DEFINE_COMPONENT(CheatsCodePrefabsContainer) {
    using C = CheatsCodePrefabsContainer;
    Singleton<C>::ReflectSingleton(r);
    r.Field("carPrefabsStrings", &C::carPrefabsStrings);
    r.Field("bikesPrefabsStrings", &C::bikesPrefabsStrings);
    r.Field("cyclePrefabsStrings", &C::cyclePrefabsStrings);
    r.Field("gadgetPrefabsStrings", &C::gadgetPrefabsStrings);
    r.Field("heliCopterPrefabsStrings", &C::heliCopterPrefabsStrings);
}
