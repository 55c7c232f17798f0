#pragma once
// The player's live bullet counts, one per bullet type, the bullets loaded in a clip included.
// Loaded from the save store when enabled and whenever the stored counts change, written back
// when disabled; in between the guns change only the counts in memory.
#include "core/base/EnumsClass.hpp"
#include "core/base/Singleton.hpp"
#include "engine/Event.hpp"

#include <vector>

class BulletCountController : public Singleton<BulletCountController> {
    SKY_COMPONENT(BulletCountController, Singleton<BulletCountController>)
public:
    // Raised after every write through SetCurrentBullets.
    engine::Event<> onCurrentBulletsValueChange;
    // One count per bullet type, by the type's value; empty until first loaded.
    std::vector<int> bulletsArrays;

    // The count of the bullet type the hitscan shooter carries.
    int currentBullets() const;
    // Stores into that slot when the type is one of the eight; raises the change event in every case.
    void SetCurrentBullets(int value);
    // -1 for a type beyond the array.
    int GetBulletsByType(BulletType bulletType) const;

    // A stored count changed: every slot follows the store. Bullets fired since the last
    // write-back stay spent, so a grant adds exactly its amount.
    void InitializedAmmoArrayFromDataBase();
    void PushAmmoArrayValuesToDataBase();
    void PickAmmo(BulletType bulletsType, int amountAmmo);

    void OnEnable() override;
    void OnDisable() override;

private:
    // What the store held when the slots were last loaded or written back.
    std::vector<int> synced_;
    engine::ListenerId listener_{};
};
