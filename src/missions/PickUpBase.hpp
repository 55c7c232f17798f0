#pragma once
// World pickups: cash, ammunition, a grenade and a medical kit. A pickup is re-used by the effect
// pool, so every enabling starts it afresh (age 0, a new amount). It can be collected once it
// has existed for half a second: a green floating text, the gain, "CashStackPickUp", gone. One
// left lying removes itself once it is 20 s old and no camera sees it. The collect operations
// are bound by the scene (the player's contact or the HUD's pick button).
#include "core/base/EnumsClass.hpp"
#include "engine/Reflect.hpp"
#include "engine/render/Renderer.hpp"

#include <string>

class PickUpBase : public engine::Component {
    SKY_COMPONENT(PickUpBase, engine::Component)
public:
    int pickUpCount = 0;
    float waitTimeToDisable = 20.f;
    engine::Ref<engine::Renderer> meshRenderer;
    float lifeTime = 0.f;

    static constexpr float kCollectableAfter = 0.5f;

    bool IsCollectable() const { return lifeTime >= kCollectableAfter; }
    virtual void PickUp();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

protected:
    // The amount a fresh pickup carries.
    virtual void OnPickUpEnabled() {}
    // The shared collect steps around the kind's gain: nothing while fresh, then the green text
    // (`label` followed by the amount), the gain, the sound and the pickup gone.
    template <class Gain>
    void Collect(const std::string& label, Gain gain);
    void Collected(const std::string& text, const char* kind);
};

class CashStackController : public PickUpBase {
    SKY_COMPONENT(CashStackController, PickUpBase)
public:
    void PickUpCash();

protected:
    void OnPickUpEnabled() override;
};

class AmmoPickableHandler : public PickUpBase {
    SKY_COMPONENT(AmmoPickableHandler, PickUpBase)
public:
    BulletType bulletsType = BulletType::_9mm;
    void PickUpAmmo();
};

class GrenadePickUp : public PickUpBase {
    SKY_COMPONENT(GrenadePickUp, PickUpBase)
public:
    void PickUpGrenade();

protected:
    void OnPickUpEnabled() override;
};

class HealthPickUp : public PickUpBase {
    SKY_COMPONENT(HealthPickUp, PickUpBase)
public:
    void PickUpHealth();

protected:
    void OnPickUpEnabled() override { pickUpCount = 1; }
};

// Shows the HUD's pick button while its object is active.
class EnablePickButtonOnEnable : public engine::Component {
    SKY_COMPONENT(EnablePickButtonOnEnable, engine::Component)
public:
    void OnEnable() override;
    void OnDisable() override;
};
