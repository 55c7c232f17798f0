#pragma once
// A trigger volume that raises its events when the player (a collider whose body's object,
// or whose own object, is tagged "Player") comes in and goes out; scene data binds them to the
// operations of doors, counters and the like. With `playerVehicleCounts` the vehicle the player
// drives (the controlled player while driving) counts as the player too: a course's finish line.
#include "engine/Event.hpp"
#include "engine/Reflect.hpp"

#include <vector>

class TriggerEventCaller : public engine::Component {
    SKY_COMPONENT(TriggerEventCaller, engine::Component)
public:
    engine::Event<> onPlayerEnter;
    engine::Event<> onPlayerExit;
    bool playerVehicleCounts = false;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    struct Inside {
        engine::Ref<engine::GameObject> body;
        int colliders = 0;
    };
    static engine::GameObject* BodyObject(engine::Collider* other);
    bool IsPlayer(engine::Collider* other) const;
    std::vector<Inside> inside_;
};
