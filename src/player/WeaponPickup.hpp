#pragma once
// A hand weapon lying in the scene. The player coming into and leaving its reach (a trigger
// on the pickup) tells close combat; "Use" there picks it up and equips a copy.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"
#include "player/Weapon.hpp"

#include <string>

class WeaponPickup : public engine::Component {
    SKY_COMPONENT(WeaponPickup, engine::Component)
public:
    Weapon weapon;
    std::string SFX;
    engine::TemplateRef pickupEffect;
    engine::Event<> onWeaponEquip;

    void SendEvent_ItemInRange();
    void SendEvent_ItemOutOfRange();
    void OnPickup(engine::GameObject* player);
    void GiveWeaponToPlayer(engine::GameObject* player);

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
