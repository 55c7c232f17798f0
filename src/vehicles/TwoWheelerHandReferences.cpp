/*
 * Registers the grip targets, their hold weights and the two type selectors with reflection under
 * their field names, so a rename here changes the name by which each one is found; nothing runs
 * per frame.
 */
#include "vehicles/TwoWheelerHandReferences.hpp"

#include "engine/Transform.hpp"

SKY_DEFINE_COMPONENT(TwoWheelerHandReferences) {
    using T = TwoWheelerHandReferences;
    r.Field("handReferencesType", &T::handReferencesType);
    r.Field("motorBikeType", &T::motorBikeType);
    r.Field("positionWeightRightHand", &T::positionWeightRightHand);
    r.Field("positionWeightLeftHand", &T::positionWeightLeftHand);
    r.Field("positionWeightRightFoot", &T::positionWeightRightFoot);
    r.Field("positionWeightLeftFoot", &T::positionWeightLeftFoot);
    r.Field("rightHandPos", &T::rightHandPos);
    r.Field("leftHandPos", &T::leftHandPos);
    r.Field("rightFootPos", &T::rightFootPos);
    r.Field("leftFootPos", &T::leftFootPos);
}
