#pragma once
// The decisions of a fighting non-player character, on top of its fighting body: each frame it
// checks the ground, keeps its target valid, measures the target's distance band, spots the
// target, and then walks, backs off, waits, attacks or shoots by its tactic; without a target
// or with its decisions off it patrols its waypoints. It is also the entry for (re)initialising
// the character and for its death.
#include "player/EnemyActions.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Transform;
}
class WayPointGroup;

class EnemyAI : public EnemyActions {
    SKY_COMPONENT(EnemyAI, EnemyActions)
public:
    // Decisions on; when off the enemy only patrols (or stands ready).
    bool enableAI = false;
    std::vector<UNITSTATE> ActiveAIStates{UNITSTATE::IDLE, UNITSTATE::WALK};
    bool layerWeightSetted = false;
    std::vector<int32_t> layersToEnable;
    bool doWalkOnWayPoint = false;
    int32_t firstWayPointIndex = 0;
    bool chooseFirstWayPointRandom = false;
    engine::Ref<engine::Transform> currentWayPoint;
    int32_t currentWayPointIndex = 0;
    engine::Vector2 currentPos2D{0, 0};
    engine::Vector2 targetPos2D{0, 0};

    WayPointGroup* wayPointGroup();
    ICharacterBrain* AIAdvanceControllerInstance() { return brain(); }

    void Init();
    void InitAfterDeath();
    void Death();
    void AnimationLayerSetter();
    RANGE GetDistanceToTarget(engine::GameObject* t);
    void WalkOnWayPoint();
    void AICombat();
    void AIShooting();
    void SetEnemyTactic(ENEMYTACTIC tactic) { enemyTactic = tactic; }
    // Asks the attack-slot manager for a slot (the brain's call when the enemy starts fighting).
    void SetEnemyTactics();

    void Update() override;
    void FixedUpdate() override { OnFixedUpdate(); }

private:
    // All of the frame's decision after the ground probe.
    void DecisionStep();
    // The tail shared by both decisions: hold the tactic's distance.
    void HoldDistance();
    // Steps 2 and 3 shared by both decisions; true when they handled the frame.
    bool ApproachOrHoldOff();
};
