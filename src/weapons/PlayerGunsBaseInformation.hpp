#pragma once
// The base of every player gun: its bullet type, rays per shot, the bullets loaded in its clip
// and the clip size. The count of all bullets of the type (the loaded ones included) lives in
// the live bullet counts; every shot lowers both the clip and that count by one.
#include "core/EnumsClass.hpp"
#include "engine/Reflect.hpp"

class PlayerGunsBaseInformation : public engine::Component {
    SKY_COMPONENT(PlayerGunsBaseInformation, engine::Component)
public:
    BulletType bulletType = BulletType::_5p56mm;
    int projectilecount = 1;
    int _tempAmmo = 0;
    // Positive; a clip size below 1 is refused when the gun wakes (and reads as 1).
    int clipSize = 20;

    int tempAmmo() const { return _tempAmmo; }
    // Refreshes the HUD's ammunition text and bar while a player registry lives.
    void SetTempAmmo(int value);
    // The live count of the bullet type the hitscan shooter carries; 0 without live counts.
    int totalAmmosInDB() const;
    void SetTotalAmmosInDB(int value);
    int clips() const { return totalAmmosInDB() / ClipSize(); }
    int ammoRemainderWithClipSize() const { return totalAmmosInDB() % ClipSize(); }
    int ClipSize() const { return clipSize > 0 ? clipSize : 1; }

    void Awake() override;
    // Makes this the shooting controller's gun and hands its bullet type to the hitscan shooter.
    void OnEnable() override;
};
