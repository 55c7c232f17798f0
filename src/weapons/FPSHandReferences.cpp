/*
 * Makes the gun being enabled the one its character takes hand targets from: each enabling
 * overwrites the character's reference, so the last gun enabled wins.
 */
#include "weapons/FPSHandReferences.hpp"

#include "player/CharacterIK.hpp"

SKY_DEFINE_COMPONENT(FPSHandReferences) {
    using F = FPSHandReferences;
    r.Field("characterIK", &F::characterIK);
    r.Field("positionWeightRightHand", &F::positionWeightRightHand);
    r.Field("positionWeightRightHandHint", &F::positionWeightRightHandHint);
    r.Field("rotationWeightLeftHand", &F::rotationWeightLeftHand);
    r.Field("rotationWeightLeftHandHint", &F::rotationWeightLeftHandHint);
    r.Field("lefthandPos", &F::lefthandPos);
    r.Field("lefthandHintPos", &F::lefthandHintPos);
    r.Field("rightHandPos", &F::rightHandPos);
    r.Field("rightHandHintPos", &F::rightHandHintPos);
}

void FPSHandReferences::OnEnable() {
    // The parent search runs just while the reference is unset, so an assigned character is kept.
    if (!characterIK) characterIK = GetComponentInParent<CharacterIK>();
    if (CharacterIK* ik = characterIK.get()) ik->fPSHandReferences = this;
}
