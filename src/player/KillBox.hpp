#pragma once
// A volume that removes what falls into it and can restart the scene. The player is never
// destroyed: it restarts the scene, or is put back at the scene's player spawn point.
#include "engine/Reflect.hpp"
#include "engine/Routine.hpp"

class KillBox : public engine::Component {
    SKY_COMPONENT(KillBox, engine::Component)
public:
    bool RestartOnPlayerKill = false;
    bool RestartOnEnemyKill = false;

    void OnTriggerEnter(engine::Collider* other) override;

private:
    engine::Routine RestartLevel();
    void RespawnPlayer(engine::GameObject* player);
};
