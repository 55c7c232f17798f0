#pragma once
// The kill hook on a level's enemy: every death of the health it watches, whoever caused it,
// counts for the running level's current task.
#include "engine/Reflect.hpp"

class HealthSystem;

class EnemyKilledCallBack_LC : public engine::Component {
    SKY_COMPONENT(EnemyKilledCallBack_LC, engine::Component)
public:
    engine::Ref<HealthSystem> healthSystem;

    void CallBackFunction(bool byPlayer);

    void OnEnable() override;
    void OnDisable() override;
};
