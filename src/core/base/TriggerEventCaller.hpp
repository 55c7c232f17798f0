#pragma once
// A trigger volume that raises its events when the player (a collider whose body's object,
// or whose own object, is tagged "Player") comes in and goes out; scene data binds them to the
// operations of doors, counters and the like.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"

class TriggerEventCaller : public engine::Component {
    SKY_COMPONENT(TriggerEventCaller, engine::Component)
public:
    engine::Event<> onPlayerEnter;
    engine::Event<> onPlayerExit;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    static bool IsPlayer(engine::Collider* other);
};
