#pragma once
// Hit points for the launcher's targets: "ApplyDamage" lowers them; at none left it tells its
// object "OnDead", shows its effect and goes (back to the pool when pooled).
#include "engine/Reflect.hpp"

namespace Drakmor {

class ObjectPool;

class DamageManager : public engine::Component {
    SKY_COMPONENT(DamageManager, engine::Component)
public:
    engine::TemplateRef Effect;
    int HP = 100;
    engine::Ref<ObjectPool> objPool;
    engine::Ref<engine::GameObject> LatestHit;

    void ApplyDamage(int damage);
    void Awake() override;

private:
    bool dead_ = false;
};

}  // namespace Drakmor
