/*
 * Runs the brain of a computer-controlled character: it holds a behaviour, switches the
 * character's components to suit it, and carries the character through alerts, hits, ragdoll and
 * death. SetCurrentAIBehavior stores a behaviour and ApplyCurrentAIBehavior switches the parts, at
 * once or in the next Update if the character was inactive. Hits and alarms lead to AwakeSenses,
 * which picks fighting, shooting or flight by identity. Death sets isDead, and from then on
 * behaviour changes and woken senses are refused until Init clears it.
 */
#include "population/AIAdvanceController.hpp"

#include "core/audio/GlobalAudioPlayer.hpp"
#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/GameObjectsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/GameStateController.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/TimeManager.hpp"
#include "core/settings/DeltaTimerPerformanceHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "player/EnemyAI.hpp"
#include "player/EnemyManager.hpp"
#include "player/EnemyManagerController.hpp"
#include "player/HealthSystem.hpp"
#include "player/PlayerAdvanceController.hpp"
#include "player/PlayerReport.hpp"
#include "player/UnitAnimator.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIDriveVehicle.hpp"
#include "population/AIShootingController.hpp"
#include "population/CreateAI.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/ExtraRidingGadgetsController.hpp"
#include "population/PedestrianNode.hpp"
#include "population/PoliceChaseController.hpp"
#include "population/RagdollDataContainer.hpp"
#include "weapons/OstrevoObjectPool.hpp"

#include <algorithm>
#include <cmath>

SKY_DEFINE_COMPONENT(AIAdvanceController) {
    using A = AIAdvanceController;
    r.Field("defaultAIIdentity", &A::defaultAIIdentity);
    r.Field("currentAIIdentity", &A::currentAIIdentity);
    r.Field("enemyState", &A::enemyState);
    r.Field("currentAIBehavior", &A::currentAIBehavior);
    r.Field("doDebug", &A::doDebug);
    r.Field("chooseCharacterStyleRandom", &A::chooseCharacterStyleRandom);
    r.Field("characterStyle", &A::characterStyle);
    r.Field("awakeAISensesOnStart", &A::awakeAISensesOnStart);
    r.Field("BumpedStates", &A::BumpedStates);
    r.Field("maxWaitTimeBetweenCollision", &A::maxWaitTimeBetweenCollision);
    r.Field("canShoot", &A::canShoot);
    r.Field("chancesToSpawnWithGadget", &A::chancesToSpawnWithGadget);
    r.Field("OnDeathKillCountToAdd", &A::OnDeathKillCountToAdd);
    r.Field("isDeathByStealthAttack", &A::isDeathByStealthAttack);
    r.Field("isInitialized", &A::isInitialized);
    // Reachable by name: delayed calls, scene wiring and scripts. Not Init: a script's "Init"
    // message is the fighting body's set-up, and the brain's own set-up is the spawner's call.
    r.Method("AwakeSensesToRunAway", &A::AwakeSensesToRunAway);
    r.Method("InitAfterRagdoll", &A::InitAfterRagdoll);
    r.Method("SetBehaviorToWandering", &A::SetBehaviorToWandering);
    r.Method("Find_Assign_NearestWayPointGroup", &A::Find_Assign_NearestWayPointGroup);
    r.Method("DisableRagdollComplete", &A::DisableRagdollComplete);
    r.Method("PreDeathRagdollOnCarDestruction", &A::PreDeathRagdollOnCarDestruction);
    r.Method("PlaceOnNavMesh", &A::PlaceOnNavMesh);
    r.Method("GetRandomTargetPoint", &A::GetRandomTargetPoint);
    r.Method("AirFireDetected", &A::AirFireDetected);
    r.Method("NearbyDeathDetected", &A::NearbyDeathDetected);
}

namespace {

AIContoller* Manager() { return AIContoller::Instance(); }

// Least time between two wake-ups by hits, from the device tier.
float SensesInterval() {
    DeltaTimerPerformanceHandler* d = DeltaTimerPerformanceHandler::Instance();
    return d ? d->awakeAiSensesDeltaTime() : 0.4f;
}

engine::GameObject* Player() {
    PlayerCharacterScriptsContainer* p = PlayerCharacterScriptsContainer::Instance();
    return p ? p->gameObject() : nullptr;
}

bool In(const std::vector<UNITSTATE>& list, UNITSTATE s) { return std::find(list.begin(), list.end(), s) != list.end(); }

template <class T>
void SetOn(const engine::Ref<T>& component, bool on) {
    // A part the character lacks is skipped, which lets the behaviour code list its parts without
    // a check for each.
    if (T* c = component.get()) c->SetEnabled(on);
}

}  // namespace

// ---------------------------------------------------------------- parts

AICharacterScriptsContainer* AIAdvanceController::registry() {
    // The search runs once even if it finds nothing, so a registry added after the first call is
    // not noticed.
    if (!registryLooked_) {
        registryLooked_ = true;
        registry_ = GetComponent<AICharacterScriptsContainer>();
    }
    return registry_.get();
}

EnemyAI* AIAdvanceController::enemy() {
    AICharacterScriptsContainer* r = registry();
    // The registry's reference comes first; if the registry or its entry is missing, the component
    // is searched for again on each call.
    if (r && r->enemyAI) return r->enemyAI.get();
    return GetComponent<EnemyAI>();
}

HealthSystem* AIAdvanceController::health() {
    AICharacterScriptsContainer* r = registry();
    if (r && r->healthSystem) return r->healthSystem.get();
    return GetComponent<HealthSystem>();
}

engine::Transform* AIAdvanceController::rootTransformForRagdoll() {
    AICharacterScriptsContainer* r = registry();
    return r ? r->rootTransformFroRagdol.get() : nullptr;
}

float AIAdvanceController::distanceToAlertOthers() const {
    AIContoller* m = Manager();
    return m ? m->distanceToAlertOthersSenses : 40.f;
}

int AIAdvanceController::totalNumberOfLayers() const {
    AIContoller* manager = Manager();
    return manager ? manager->totalNumberOfAICharacterLayers : AIContoller::kDefaultAICharacterLayers;
}

// The fighting body's state wins, and the brain's own field counts only without a body.
// SetEnemyState writes both, so they agree after a change made through it.
UNITSTATE AIAdvanceController::EnemyState() {
    if (EnemyAI* e = enemy()) return e->enemyState;
    return enemyState;
}

void AIAdvanceController::SetEnemyState(UNITSTATE state) {
    enemyState = state;
    if (EnemyAI* e = enemy()) e->enemyState = state;
}

void AIAdvanceController::SetSightDistance(float distance, bool force) {
    if (EnemyAI* e = enemy()) e->SetSightDistance(distance, force);
}

void AIAdvanceController::Note(const std::string& what, const engine::Json& extra) {
    engine::Json d = {{"behaviour", engine::EnumToString(currentAIBehavior)},
                      {"identity", engine::EnumToString(currentAIIdentity)}};
    // Extra entries are merged last, so one named "behaviour" or "identity" would replace the
    // standard value.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
    PlayerReport::NoteAbout(what, gameObject(), d);
}

void AIAdvanceController::PrintMessages(const std::string& message) {
    if (doDebug) engine::Log::Error(this, message);
}

void AIAdvanceController::GatherRagdoll() {
    if (ragdollGathered_) return;
    // Set before the root is looked up: a character without a ragdoll root is asked once and keeps
    // empty lists, which leaves DisableRagdoll nothing to switch.
    ragdollGathered_ = true;
    engine::Transform* root = rootTransformForRagdoll();
    if (!root) return;
    for (engine::Rigidbody* b : root->gameObject()->GetComponentsInChildren<engine::Rigidbody>(true))
        Rigidbodys.emplace_back(b);
    for (engine::Collider* c : root->gameObject()->GetComponentsInChildren<engine::Collider>(true))
        Colliders.emplace_back(c);
}

// The argument is the ragdoll's new state, so true turns it on: the bones' bodies become dynamic
// and their colliders solid. False makes the bones kinematic again, so the animator can pose them
// without physics pulling at them.
void AIAdvanceController::DisableRagdoll(bool active) {
    GatherRagdoll();
    for (auto& b : Rigidbodys)
        if (b) b->isKinematic = !active;
    for (auto& c : Colliders)
        if (c) c->SetEnabled(active);
}

// ---------------------------------------------------------------- behaviour

void AIAdvanceController::SetCurrentAIBehavior(AIBehavior behavior) {
    // A dead character stays dead whatever asks: only Init (re-pooling) revives it.
    if (isDead) return;
    const AIBehavior was = currentAIBehavior;
    currentAIBehavior = behavior;
    if (was != behavior) Note("behaviour changed", {{"from", engine::EnumToString(was)}});
    // An inactive character only remembers that something is to be applied. Update later applies
    // whatever behaviour is current by then, so several changes made meanwhile collapse into the
    // last one.
    if (isActiveAndEnabled())
        ApplyCurrentAIBehavior();
    else
        applyCurrentAIBehaviorTemp = true;
}

// Switches the parts for the current behaviour without comparing it with the previous one, so a
// repeat for the same behaviour restores parts that something else has switched. Clearing
// layerWeightSetted makes the next LateUpdate send the behaviour to the animators again.
void AIAdvanceController::ApplyCurrentAIBehavior() {
    layerWeightSetted = false;
    AICharacterScriptsContainer* r = registry();
    if (!r) return;
    engine::Rigidbody* body = r->_rigidBody.get();
    // Behaviours on foot need a body that physics moves and a solid capsule.
    auto physical = [&] {
        if (body) body->isKinematic = false;
        SetOn(r->capsuleCollider, true);
    };
    auto rootMotion = [&](bool on) {
        if (engine::Animator* a = r->animator.get()) a->applyRootMotion = on;
    };
    AIShootingController* guns = r->aIShootingController.get();
    auto putAway = [&] {
        if (guns) guns->PreDisable();
    };
    auto drawn = [&] {
        if (!guns) return;
        guns->SetEnabled(true);
        guns->Init();
    };
    auto tactics = [&] { EnemyManager::SetEnemyTactics(gameObject()); };
    DistanceFromPlayerController* culling = r->distanceFromPlayerController.get();
    ExtraRidingGadgetsController* gadgets = r->extraRidingGadgetsController.get();
    // Riding gadgets go with wandering only, so any other behaviour takes them off before its own
    // parts are switched.
    if (gadgets && currentAIBehavior != AIBehavior::Wandering) gadgets->DisableAllGadgets();
    switch (currentAIBehavior) {
        case AIBehavior::Wandering: {
            physical();
            // Range leaves out its upper bound for whole numbers, so the roll is 0 to 99 and the
            // gadget below is one of the values 0 to 3. The roll is made again each time Wandering
            // is applied, not once per character.
            if (RollsGadget(chancesToSpawnWithGadget, engine::Random::Range(0, 100)) && gadgets) {
                gadgets->EnableGadget(static_cast<GadgetType>(engine::Random::Range(0, 4)));
                if (AICharacterMovementController* m = r->aICharacterMovementController.get()) m->DisableRootMotion();
            }
            SetOn(r->aICharacterMovementController, true);
            SetOn(r->distanceFromPlayerController, true);
            SetOn(r->aiDriveVehicle, false);
            SetOn(r->enemyAI, false);
            rootMotion(false);
            putAway();
            ReInitializeAfterDeath();
            SetRigidbodyConstraints();
            break;
        }
        case AIBehavior::Fighting:
        case AIBehavior::Shooting:
        case AIBehavior::Petrolling:
        case AIBehavior::Idle: {
            physical();
            SetOn(r->aICharacterMovementController, false);
            SetOn(r->distanceFromPlayerController, true);
            if (culling && currentAIBehavior == AIBehavior::Petrolling) culling->dontDisableWhenOutOfDistance = true;
            SetOn(r->aiDriveVehicle, false);
            SetOn(r->enemyAI, true);
            rootMotion(currentAIBehavior == AIBehavior::Fighting);
            // Shooting draws the gun whatever canShoot says. Patrolling and idle characters draw
            // it only with canShoot, and Fighting puts it away.
            const bool armed = currentAIBehavior == AIBehavior::Shooting ||
                               (canShoot && (currentAIBehavior == AIBehavior::Petrolling ||
                                             currentAIBehavior == AIBehavior::Idle));
            if (armed)
                drawn();
            else
                putAway();
            ReInitializeAfterDeath();
            tactics();
            break;
        }
        case AIBehavior::Driving: {
            SetOn(r->aICharacterMovementController, false);
            SetOn(r->distanceFromPlayerController, false);
            // LateUpdate compares this value with the sight distance. A driver that is later
            // pulled into a fight starts from 0 and not from a distance left over from before the
            // drive, which could end the fight at once.
            if (culling) culling->distanceFromPlayerValue = 0.f;
            SetOn(r->aiDriveVehicle, true);
            if (AIDriveVehicle* seat = r->aiDriveVehicle.get()) seat->Init();
            SetOn(r->enemyAI, false);
            rootMotion(false);
            putAway();
            ReInitializeAfterDeath();
            // These two switches must follow ReInitializeAfterDeath, which makes the body dynamic
            // and the capsule solid. Placed before it they would be undone, and the seated driver
            // would be pushed about by physics.
            if (body) body->isKinematic = true;
            SetOn(r->capsuleCollider, false);
            break;
        }
    }
}

// Turns a percentage into one hit in every 100 / chance rolls, by whole-number division. A chance
// of 25 gives every 4th roll: 0, 4 and so on to 96, which is 25 of 100. Chances that do not divide
// 100 come out higher: 30 gives every 3rd roll, 34 of 100, and anything above 50 gives 1, a
// certain hit.
bool AIAdvanceController::RollsGadget(int chance, int roll) {
    if (chance == 0) return false;
    // A chance above 100 is a certainty, as 100 is: its divisor would be 0.
    const int every = chance > 100 ? 1 : 100 / chance;
    return roll % every == 0;
}

void AIAdvanceController::Init() {
    // Nothing happens while the flag stands, so a character that is to be set up again needs
    // isInitialized cleared first.
    if (isInitialized) return;
    AICharacterScriptsContainer* r = registry();
    EnemyAI* e = enemy();
    currentAIIdentity = defaultAIIdentity;
    if (r && r->distanceFromPlayerController) r->distanceFromPlayerController->distanceFromPlayerValue = 0.f;
    if (e) {
        SetSightDistance(e->defaultSightDistance, false);
        // Switched off ahead of the body's Init below, so that the set-up already finds it off.
        if (currentAIBehavior == AIBehavior::Petrolling || currentAIBehavior == AIBehavior::Idle)
            e->randomizeValues = false;
        e->Init();
    }
    if (r && r->aICharacterMovementController) r->aICharacterMovementController->Init();
    if (HealthSystem* h = health()) h->Init();
    if (r && r->aIShootingController) r->aIShootingController->PreDisable();
    // Init is the one road back from death (the spawner re-pools dead characters through it).
    isDead = false;
    // Applied after the parts' own set-up, so the switches made for the behaviour have the last
    // word.
    ApplyCurrentAIBehavior();
    isInitialized = true;
    PrintMessages("Init");
    Note("character initialised");
}

void AIAdvanceController::SetBehaviorToWandering() {
    if (isDead) return;
    if (EnemyAI* e = enemy()) {
        SetSightDistance(e->defaultSightDistance, false);
        e->target = nullptr;
    }
    SetCurrentAIBehavior(AIBehavior::Wandering);
    PrintMessages("SetBehaviorToWandering");
    // Takes the character off the enemy manager's books; AlertNearbyEnemies asks that manager how
    // many are attacking or waiting before it wakes more.
    EnemyManager::RemoveEnemyFromList(gameObject());
}

void AIAdvanceController::SetRigidbodyConstraints() {
    AICharacterScriptsContainer* r = registry();
    if (!r || !r->_rigidBody) return;
    // A dynamic body would tip over when pushed; with its rotation frozen, it turns only where
    // code turns it.
    if (currentAIBehavior == AIBehavior::Wandering || currentAIBehavior == AIBehavior::Fighting)
        r->_rigidBody->constraints = engine::RigidbodyConstraints::FreezeRotation;
}

// Hands the character back from the ragdoll to animation: main body dynamic, capsule and animators
// on, bones kinematic. It also clears isDead, so the paths that apply a behaviour must deal with
// death first, as SetCurrentAIBehavior, Update and Init do.
void AIAdvanceController::ReInitializeAfterDeath() {
    isDead = false;
    layerWeightSetted = false;
    AICharacterScriptsContainer* r = registry();
    if (r) {
        if (r->_rigidBody) r->_rigidBody->isKinematic = false;
        SetOn(r->capsuleCollider, true);
        SetOn(r->animator, true);
        SetOn(r->unitAnimator, true);
    }
    DisableRagdoll(false);
}

// Called each LateUpdate but does its work once per applied behaviour. The flag of each active
// part is cleared before its setter runs, so a part that guards itself in the same way writes its
// layers again. Disabled parts are passed over, since their layers would compete with those of the
// active one.
void AIAdvanceController::AnimationLayerSetter() {
    if (layerWeightSetted) return;
    layerWeightSetted = true;
    AICharacterScriptsContainer* r = registry();
    if (!r) return;
    if (r->unitAnimator)
        r->unitAnimator->SetAnimatorInt("CurrentState", static_cast<int>(currentAIBehavior));
    if (EnemyAI* e = r->enemyAI.get(); e && e->isActiveAndEnabled()) {
        e->layerWeightSetted = false;
        e->AnimationLayerSetter();
    }
    if (auto* m = r->aICharacterMovementController.get(); m && m->isActiveAndEnabled()) {
        m->layerWeightSetted = false;
        m->AnimationLayerSetter();
    }
    if (auto* seat = r->aiDriveVehicle.get(); seat && seat->isActiveAndEnabled()) {
        seat->layerWeightSetted = false;
        seat->AnimationLayerSetter();
    }
}

// ---------------------------------------------------------------- lifecycle

void AIAdvanceController::Start() {
    EnemyAI* e = enemy();
    if (!isInitialized) {
        Init();
        if (e) {
            // Init has just asked for the default distance; what the body holds after that becomes
            // the default, which SetBehaviorToWandering later restores.
            e->defaultSightDistance = e->sightDistance;
            if (currentAIBehavior == AIBehavior::Fighting || currentAIBehavior == AIBehavior::Shooting) {
                // A character that starts out hostile goes for the player at once, with the alert
                // range as its sight, much as if its senses had been woken.
                SetSightDistance(distanceToAlertOthers(), false);
                PrintMessages(" Enemy Sight Distance Changed " + std::to_string(e->sightDistance));
                e->target = Player();
            }
        }
    }
    if (chooseCharacterStyleRandom) {
        AIContoller* m = Manager();
        // The upper bound is left out, so 6 styles give 0 to 5.
        characterStyle = engine::Random::Range(0, m ? m->totalAICharacterStyles : 6);
    }
    if (AICharacterScriptsContainer* r = registry(); r && r->unitAnimator)
        r->unitAnimator->SetAnimatorFloat("Style", static_cast<float>(characterStyle));
    if (awakeAISensesOnStart) AwakeSenses(true, Player());
}

void AIAdvanceController::Update() {
    if (!applyCurrentAIBehaviorTemp) return;
    applyCurrentAIBehaviorTemp = false;
    // Applying would clear isDead through ReInitializeAfterDeath, so a character that died before
    // this Update is left alone. The request has already been dropped, so it does not wait for a
    // revival.
    if (!isDead) ApplyCurrentAIBehavior();
}

void AIAdvanceController::LateUpdate() {
    AnimationLayerSetter();
    if (isDead) return;
    if (currentAIBehavior != AIBehavior::Shooting && currentAIBehavior != AIBehavior::Fighting) return;
    AICharacterScriptsContainer* r = registry();
    EnemyAI* e = enemy();
    if (!r || !r->distanceFromPlayerController || !e) return;
    const float distance = r->distanceFromPlayerController->distanceFromPlayerValue;
    // Giving up depends on the distance held by the culling component, not on how far the current
    // target is. With a sight of 40, a value of 40.5 sends the character back to wandering, while
    // exactly 40 keeps it fighting.
    if (distance > e->sightDistance) {
        PrintMessages("Late Update : " + std::to_string(distance) + "    " + std::to_string(e->sightDistance));
        Note("character gave up", {{"distance", distance}, {"sight", e->sightDistance}});
        SetBehaviorToWandering();
    }
}

void AIAdvanceController::OnEnable() {
    if (HealthSystem* h = health()) {
        // Removing first keeps a single listener for this object however often it is enabled. The
        // lambda holds a bare pointer to the brain, and the owner passed with it is what lets
        // OnDisable take it off again.
        h->onDeath.RemoveListeners(this);
        h->onDeath.AddListener([this](bool byPlayer) { Death(byPlayer); }, this);
    }
}

void AIAdvanceController::OnDisable() {
    if (HealthSystem* h = health()) h->onDeath.RemoveListeners(this);
}

// ---------------------------------------------------------------- senses

void AIAdvanceController::AwakeSenses(bool ifHitItSElf, engine::GameObject* target) {
    // A lethal hit ends in the death handling; the senses it would wake must not revive the body.
    if (isDead) return;
    // Stamped for alarms from others as well as for hits. The Hit overloads measure their waiting
    // time from here, so a hit just after an alarm does damage without waking the senses again.
    lastAISensesAwake = engine::Time::time();
    Note("senses woken", {{"hitItself", ifHitItSElf}, {"target", target ? target->name : std::string()}});
    auto fighter = [&] {
        // A character already in a fight keeps its target and its weapon: waking it again does not
        // turn it towards a new attacker.
        if (currentAIBehavior == AIBehavior::Fighting || currentAIBehavior == AIBehavior::Shooting) return;
        if (canShoot)
            AwakeSensesToShooting(target);
        else
            AwakeSensesToCombat(target);
    };
    switch (currentAIIdentity) {
        case AIIdentity::Police: {
            AIContoller* m = Manager();
            // Set before the early return in the step below, so police already in a fight get the
            // longer sight too.
            SetSightDistance(m ? m->policeMenSightDistance : 200.f, true);
            fighter();
            break;
        }
        case AIIdentity::Gaurd:
        case AIIdentity::Gangster: fighter(); break;
        case AIIdentity::Public:
            // Bystanders fight back only when they are hit themselves; an alarm from someone else
            // makes them run.
            if (ifHitItSElf) {
                fighter();
                break;
            }
            if (currentAIBehavior == AIBehavior::Driving) {
                SetBehaviorToWandering();
                Find_Assign_NearestWayPointGroup();
                // The flight is asked for now, by the call below, and once more after 1 s, when
                // the character has changed from driver to walker. The repeat changes nothing if
                // the danger flag still stands. The delayed call finds the method by its
                // registered name, so a rename has to change both.
                Invoke("AwakeSensesToRunAway", 1.f);
            }
            AwakeSensesToRunAway();
            break;
    }
}

void AIAdvanceController::AwakeSensesToShooting(engine::GameObject* target) {
    SetSightDistance(distanceToAlertOthers(), false);
    SetCurrentAIBehavior(AIBehavior::Shooting);
    // Without a target the behaviour still changes and an earlier target stays in place.
    if (!target) return;
    AICharacterScriptsContainer* r = registry();
    // The guns and the fighting body each hold a target of their own, so both are set. This comes
    // after the behaviour change because that may run the guns' Init, and nothing done there to
    // the target can then outlast this assignment.
    if (r && r->aIShootingController) r->aIShootingController->target = target->transform();
    if (EnemyAI* e = enemy()) e->target = target;
}

void AIAdvanceController::AwakeSensesToCombat(engine::GameObject* target) {
    SetSightDistance(distanceToAlertOthers(), false);
    SetCurrentAIBehavior(AIBehavior::Fighting);
    if (!target) return;
    if (EnemyAI* e = enemy()) e->target = target;
}

void AIAdvanceController::AwakeSensesToRunAway() {
    if (isDead) return;
    AICharacterScriptsContainer* r = registry();
    if (!r || !r->aICharacterMovementController) return;
    // Reported only on the change from calm to danger, so repeated alarms leave one note.
    if (!r->aICharacterMovementController->isInDanger) Note("character ran away");
    r->aICharacterMovementController->isInDanger = true;
}

void AIAdvanceController::Find_Assign_NearestWayPointGroup() {
    AIContoller* m = Manager();
    CreateAI* spawner = CreateAI::Instance();
    const engine::Vector3 at = transform()->position();
    // Looks for path nodes around the character and takes over the path of the nearest one. If
    // none is in range, the old path stays.
    const int n = engine::Physics::OverlapSphereNonAlloc(at, m ? m->areaRadiusToGenerateHumanTrafficMax : 100.f,
                                                         aiPedestrianNodes, spawner ? spawner->pedestrianNodeMask : 22u);
    PedestrianNode* nearest = nullptr;
    float best = 0.f;
    for (int i = 0; i < n; ++i) {
        engine::Collider* c = aiPedestrianNodes[i];
        if (!c) continue;
        auto* node = c->GetComponent<PedestrianNode>();
        if (!node) continue;
        const float d = engine::Distance(at, node->transform()->position());
        // The first node is taken whatever its distance, since best means nothing until nearest is
        // set.
        if (!nearest || d < best) {
            nearest = node;
            best = d;
        }
    }
    if (nearest)
        if (AICharacterScriptsContainer* r = registry()) r->wayPointGroup = nearest->wayPointGroup;
}

void AIAdvanceController::AlertNearbyEnemies(float range, uint32_t layerMask) {
    isSelfHit = false;
    const int n = engine::Physics::OverlapSphereNonAlloc(transform()->position(), range, collidersToAlert, layerMask);
    EnemyManagerController* slots = EnemyManagerController::Instance();
    const int maxInArea = slots ? slots->totalMaxEnemiesInArea : 4;
    EnemyAI* own = enemy();
    // Others are sent after whatever this character was fighting, or after the player if it had no
    // target.
    engine::GameObject* target = own && own->target ? own->target.get() : Player();
    int alerted = 0;
    for (int i = 0; i < n; ++i) {
        engine::Collider* c = collidersToAlert[i];
        if (!c) continue;
        // Colliders on child objects lead up to their character. One with several colliders in
        // range is met once for each, so alerted counts colliders and not characters.
        auto* other = c->GetComponentInParent<AICharacterScriptsContainer>();
        if (!other || !other->aIAdvanceController) continue;
        AIAdvanceController* brain = other->aIAdvanceController.get();
        // The character itself is among the colliders; it does not alert itself.
        if (brain == this) continue;
        if (brain->currentAIBehavior == AIBehavior::Driving) break;
        // Asked again for every candidate, because waking one may itself fill a place. With a
        // limit of 4 and 3 engaged, one more can be woken. Once the area is full, public
        // characters run away and the others are not woken.
        if (EnemyManager::AttackingCount() + EnemyManager::WaitingCount() < maxInArea)
            brain->AwakeSenses(false, target);
        else if (brain->currentAIIdentity == AIIdentity::Public)
            brain->AwakeSensesToRunAway();
        ++alerted;
    }
    if (alerted > 0) Note("others alerted", {{"count", alerted}, {"range", range}});
}

// ---------------------------------------------------------------- hits

void AIAdvanceController::Hit(const DamageObject& lastAttack, bool isDamageByPlayer) {
    EnemyAI* body = enemy();
    HealthSystem* hp = health();
    // A blow that would kill becomes a stealth hit for rolls of 51 to 99, that is 49 times in 100.
    // That path returns early, so the note, the waking of the senses and the damage number below
    // are left out.
    if (body && hp && lastAttack.damage() >= hp->CurrentHp && engine::Random::Range(0, 100) > 50) {
        body->StealthHit(lastAttack, isDamageByPlayer);
        return;
    }
    // Just one of the two receives the damage: health is charged directly from here only when
    // there is no fighting body.
    if (body)
        body->Hit(lastAttack, isDamageByPlayer);
    else if (hp)
        hp->SubstractHealth(lastAttack.damage(), isDamageByPlayer);
    Note("character hit", {{"damage", lastAttack.damage()}, {"byPlayer", isDamageByPlayer}, {"kind", "blow"}});
    // Picks the overload with a time and an object, which holds up the walker and wakes the senses
    // against the inflictor. It comes after the damage, so if the blow has already led to Death,
    // isDead stops the waking.
    Hit(lastAttack.hitRecoveryTime(), lastAttack.inflictor.get());
    if (isDamageByPlayer) ShowDamage(lastAttack.damage());
}

void AIAdvanceController::ShowDamage(int damage) {
    GameSignals::DamageTextRequested().Invoke("-" + std::to_string(damage),
                                              transform()->position() + engine::Vector3(0, 1.5f, 0),
                                              engine::Color::white());
}

void AIAdvanceController::Hit(float damage, bool isDamageByPlayer, engine::GameObject* inflictor,
                              const engine::Vector3& pointOfHit, bool doKnockBack) {
    AICharacterScriptsContainer* r = registry();
    if (r && r->aICharacterMovementController && r->aICharacterMovementController->isActiveAndEnabled())
        r->aICharacterMovementController->Hit(0.6f);
    if (EnemyAI* body = enemy()) {
        body->Hit(damage, isDamageByPlayer, inflictor, "BulletHit", -1, pointOfHit, doKnockBack);
    } else if (HealthSystem* hp = health()) {
        hp->SubstractHealth(damage, isDamageByPlayer);
    }
    Note("character hit", {{"damage", damage}, {"byPlayer", isDamageByPlayer}, {"kind", "shot"}});
    // Limits how often rapid fire wakes the senses. With an interval of 0.4 s and a last waking at
    // 10.0 s, a shot at 10.3 s only does damage and one at 10.5 s wakes them again.
    if (engine::Time::time() > lastAISensesAwake + SensesInterval())
        AwakeSenses(true, inflictor);
    // The cast drops the fraction: damage of 12.7 is shown as -12.
    if (isDamageByPlayer) ShowDamage(static_cast<int>(damage));
}

void AIAdvanceController::Hit(float resetTime, engine::GameObject* target) {
    AICharacterScriptsContainer* r = registry();
    if (r && r->aICharacterMovementController && r->aICharacterMovementController->isActiveAndEnabled())
        r->aICharacterMovementController->Hit(resetTime * 3.f);
    if (engine::Time::time() > lastAISensesAwake + SensesInterval())
        AwakeSenses(true, target);
}

// ---------------------------------------------------------------- death

void AIAdvanceController::DropLoot() {
    // Rolls of 0 to 30 leave nothing, so 69 deaths in 100 go on to the choice of loot, which can
    // still come out empty.
    if (engine::Random::Range(0, 100) <= 30) return;
    const engine::Vector3 at = transform()->position();
    const engine::Quaternion none(1, 0, 0, 0);
    EnemyAI* e = enemy();
    // A fighter using a combat weapon leaves one from the scene's list. If that list is empty it
    // leaves nothing, and does not fall through to the pooled loot below.
    if (currentAIBehavior == AIBehavior::Fighting && e && e->combatWeaponAttackFlag) {
        GameObjectsContainer* scene = GameObjectsContainer::Instance();
        if (!scene || scene->pickableWeaponsWithPointsList.empty()) return;
        const auto& list = scene->pickableWeaponsWithPointsList;
        const engine::TemplateRef& pick = list[engine::Random::Range(0, static_cast<int>(list.size()))];
        if (engine::Assets::Instantiate(pick, at, none)) Note("loot dropped", {{"loot", pick.name}});
        return;
    }
    OstrevoObjectPool* pool = OstrevoObjectPool::Instance();
    if (!pool) return;
    if (currentAIBehavior == AIBehavior::Shooting) {
        // The upper bound is left out, so a shooter's loot has an index from 64 to 72.
        const int index = 64 + engine::Random::Range(0, 9);
        if (engine::GameObject* loot = pool->SpawnPooledObj(index, at, none))
            Note("loot dropped", {{"loot", loot->name}, {"index", index}});
        return;
    }
    // Gives 0 to 3 pieces, for the other behaviours and for fighters without a combat weapon.
    const int n = engine::Random::Range(0, 4);
    for (int i = 0; i < n; ++i) {
        engine::Vector3 place = at;
        if (n != 1) {
            // Whole-number shifts in [(1 - n) / 2, (n - 1) / 2), the division cut toward zero.
            const int lo = (1 - n) / 2, hi = (n - 1) / 2;
            // With n = 3 the bounds are -1 and 1, so each axis moves by -1 or 0. With n = 2 both
            // bounds are 0, and a single piece skips the shift altogether.
            place.x += static_cast<float>(engine::Random::Range(lo, hi));
            place.z += static_cast<float>(engine::Random::Range(lo, hi));
        }
        if (engine::GameObject* loot = pool->SpawnPooledObj(63, place, none))
            Note("loot dropped", {{"loot", loot->name}, {"index", 63}});
    }
}

void AIAdvanceController::PushPelvis() {
    AICharacterScriptsContainer* r = registry();
    engine::Transform* pelvis = r ? r->pelvisTransform.get() : nullptr;
    engine::Rigidbody* body = pelvis ? pelvis->GetComponent<engine::Rigidbody>() : nullptr;
    if (!body) return;
    engine::Vector3 push;
    if (isDeathByStealthAttack) {
        // A stealth kill throws the body backwards, against the pelvis's own forward direction,
        // wherever the player stands.
        push = -50.f * engine::SafeNormalize(pelvis->forward());
    } else {
        engine::GameObject* player = Player();
        const engine::Vector3 from = player ? player->transform()->position() : transform()->position();
        // The unit vector away from the player plus 0.2 upwards, times 50, gives on level ground
        // 50 along the ground and 10 up. Without a player both positions are the same, the first
        // part is zero and only the lift is left.
        push = 50.f * (engine::SafeNormalize(transform()->position() - from) + engine::Vector3(0, 0.2f, 0));
    }
    // VelocityChange ignores mass, so light and heavy bodies get the same speed.
    body->AddForce(push, engine::ForceMode::VelocityChange);
}

void AIAdvanceController::Death(bool isDeathByPlayer) {
    // A second death signal stops here, so the loot, the alarm and the removal routine run once
    // per death.
    if (isDead) return;
    AICharacterScriptsContainer* r = registry();
    // Loot and alarm come before anything is switched off, since they read the behaviour, the
    // weapon flag and the target the character had in life.
    DropLoot();
    EnemyManagerController* slots = EnemyManagerController::Instance();
    // Without the slot manager the mask is 0, which selects no layer, so no one is alerted.
    AlertNearbyEnemies(distanceToAlertOthers(), slots ? slots->layerMaskToAlertNearbyEnemies : 0u);
    isDead = true;
    if (r) {
        // The main body and capsule must be out of the way before the ragdoll starts, or the bones
        // would collide with the capsule around them. The animator goes off as well, because it
        // would keep writing the pose over the falling bones.
        if (r->_rigidBody) r->_rigidBody->isKinematic = true;
        SetOn(r->capsuleCollider, false);
        SetOn(r->unitAnimator, false);
        if (r->animator) r->animator->applyRootMotion = false;
        SetOn(r->animator, false);
        SetOn(r->aICharacterMovementController, false);
        SetOn(r->enemyAI, false);
        SetOn(r->ragdollDataContainer, false);
        SetOn(r->distanceFromPlayerController, false);
    }
    if (TimeManager* time = TimeManager::Instance()) {
        GameObjectsContainer* scene = GameObjectsContainer::Instance();
        const bool shooting =
            scene && scene->CurrentPlayer().State() == CurrentPlayerStateEnum::TPShootingMode;
        time->DoSlowmotion(shooting ? 0.5f : 5.f);
    }
    DisableRagdoll(true);
    // Must follow DisableRagdoll(true): a kinematic body does not respond to forces, so an earlier
    // push would be lost.
    PushPelvis();
    GlobalAudioPlayer::PlaySFXAtPosition(gameObject()->CompareTag("Player") ? "PlayerDeath" : "DeathPublic",
                                        transform()->position());
    if (EnemyAI* e = enemy()) e->Death();
    if (r && r->shadowTransform) r->shadowTransform->gameObject()->SetActive(false);
    Note("character died", {{"byPlayer", isDeathByPlayer}, {"byStealth", isDeathByStealthAttack}});
    if (isDeathByPlayer)
        if (PoliceChaseController* chase = PoliceChaseController::Instance()) chase->OnKillCallBack(OnDeathKillCountToAdd);
    StartCoroutine(RemoveAfterDeath());
}

engine::Routine AIAdvanceController::RemoveAfterDeath() {
    co_await engine::WaitForSeconds(10.f);
    Note("character removed");
    AICharacterScriptsContainer* r = registry();
    if (r && r->distanceFromPlayerController) r->distanceFromPlayerController->DisableAICharacter(false);
    // DisableAICharacter may already have started the destruction, so it is not asked for twice.
    if (!gameObject()->IsDestroying()) engine::Destroy(gameObject());
}

// Takes a driver out of seat and animation ahead of its death. isDead stays unset and the ragdoll
// is not started, so a later Death still runs in full.
void AIAdvanceController::PreDeathRagdollOnCarDestruction() {
    AICharacterScriptsContainer* r = registry();
    if (!r) return;
    SetOn(r->capsuleCollider, false);
    if (r->_rigidBody) r->_rigidBody->isKinematic = true;
    SetOn(r->aiDriveVehicle, false);
    SetOn(r->animator, false);
}

// ---------------------------------------------------------------- bumps and ragdoll

void AIAdvanceController::OnCollisionEnter(const engine::Collision& collision) {
    if (!isActiveAndEnabled() || isDead) return;
    const float now = engine::Time::time();
    if (now < lastCollisionTime + maxWaitTimeBetweenCollision) return;
    // Stamped before the other object is looked at, so contact with anything, not just another
    // character, starts the waiting time.
    lastCollisionTime = now;
    engine::GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag("Enemy")) return;
    auto* brain = other->GetComponent<AIAdvanceController>();
    if (!brain || brain == this) return;
    // One number, 0 or 1, is shared by both characters, so their animators receive the same
    // HitIndexBumped.
    const int k = engine::Random::Range(0, 2);
    // Both states are tested before either is changed; if one of the two may not be bumped,
    // neither reacts. When the other character gets a callback for the same contact, it finds both
    // states already changed and does nothing unless the bumped state is itself listed.
    if (In(BumpedStates, EnemyState()) && In(brain->BumpedStates, brain->EnemyState())) {
        brain->BumpedIntoCharacter(transform(), k);
        BumpedIntoCharacter(other->transform(), k);
    }
}

void AIAdvanceController::BumpedIntoCharacter(engine::Transform* target, int hitIndexBumped) {
    if (!In(BumpedStates, EnemyState())) return;
    AICharacterScriptsContainer* r = registry();
    UnitAnimator* hub = r ? r->unitAnimator.get() : nullptr;
    if (hub) hub->SetAnimatorTrigger("Hit");
    if (!target) {
        engine::Log::Error(this, "Target GameObject is not assigned.");
        return;
    }
    // The offset points from this character to the other, so the index depends on the side on
    // which the other stands.
    const int index = PlayerAdvanceController::BumpedHitIndex(*transform(), target->position() - transform()->position());
    if (hub) {
        hub->SetAnimatorFloat("HitIndex", static_cast<float>(index));
        hub->SetAnimatorFloat("HitIndexBumped", static_cast<float>(hitIndexBumped));
    }
    SetEnemyState(UNITSTATE::BumpedIntoCharacter);
    Note("character bumped", {{"other", target->gameObject()->name}, {"hitIndex", index}});
}

void AIAdvanceController::DisableRagdollComplete(bool active) {
    if (isDead) return;
    // Kept so that InitAfterRagdoll can bring back the behaviour the character had before it fell.
    lastAiBehaviorBeforeRagdoll = currentAIBehavior;
    AICharacterScriptsContainer* r = registry();
    if (r) {
        SetOn(r->unitAnimator, !active);
        SetOn(r->animator, !active);
        SetOn(r->aIShootingController, !active);
        if (r->aIShootingController) r->aIShootingController->PreDisable();
        if (r->aICharacterMovementController) r->aICharacterMovementController->isInDanger = active;
        SetOn(r->aICharacterMovementController, !active);
        SetOn(r->enemyAI, !active);
    }
    DisableRagdoll(active);
    // Scheduled for either value of active, so a call with false also ends in InitAfterRagdoll.
    // The call goes by the registered name.
    Invoke("InitAfterRagdoll", kRagdollRecovery);
}

void AIAdvanceController::InitAfterRagdoll() {
    AICharacterScriptsContainer* r = registry();
    if (engine::Transform* pelvis = r ? r->pelvisTransform.get() : nullptr) {
        // The ragdoll has carried the pelvis away from the root. Its world position is read before
        // the local offset is cleared, and then the root moves there; cleared first, the place
        // where the body came to rest would be lost.
        const engine::Vector3 at = pelvis->position();
        pelvis->SetLocalPosition(engine::Vec3::zero);
        transform()->SetPosition(at);
    }
    // The same behaviour again is still applied: that is what undoes the ragdoll.
    SetCurrentAIBehavior(lastAiBehaviorBeforeRagdoll);
    PrintMessages("lastAiBehaviorBeforeRagdoll");
}

// ---------------------------------------------------------------- designer hooks

engine::Vector3 AIAdvanceController::GetRandomTargetPoint() {
    GameStateController* state = GameStateController::Instance();
    if (!state) return engine::Vec3::zero;
    const BoundPoints b = state->GetBoundPoint();
    minBoundsPoint = b.minBoundsPoint;
    maxBoundsPoint = b.maxBoundsPoint;
    boundsSize = b.boundsSize;
    randomPoint = {engine::Random::Range(minBoundsPoint.x, maxBoundsPoint.x),
                   engine::Random::Range(minBoundsPoint.y, maxBoundsPoint.y),
                   engine::Random::Range(minBoundsPoint.z, maxBoundsPoint.z)};
    return randomPoint;
}

void AIAdvanceController::PlaceOnNavMesh(int navMeshAreaMask) {
    // Checked here too, because GetRandomTargetPoint would return early without the game state and
    // leave randomPoint from an earlier call.
    if (!GameStateController::Instance()) return;
    GetRandomTargetPoint();
    engine::NavMeshHit hit;
    // The search radius is a hundredth of the bounds' size: 2000 gives 20. If there is no walkable
    // place that near, the character stays where it is.
    if (!engine::NavMesh::SamplePosition(randomPoint, hit, boundsSize / 100.f, static_cast<uint32_t>(navMeshAreaMask)))
        return;
    destinationPosition = hit.position;
    // A NaN or infinite coordinate in the transform would spread to everything computed from it,
    // so such a result moves nothing.
    if (!std::isfinite(destinationPosition.x) || !std::isfinite(destinationPosition.y) ||
        !std::isfinite(destinationPosition.z))
        return;
    transform()->SetPosition(destinationPosition);
}

void AIAdvanceController::TurnToTargetDirection(const engine::Vector3& direction, bool doForcefully, float turnSpeed) {
    const engine::Vector3 d = engine::SafeNormalize(direction);
    // A zero vector has no heading to turn to, so the rotation is kept.
    if (d == engine::Vec3::zero) return;
    engine::Transform* t = transform();
    const engine::Quaternion current = t->rotation();
    engine::Quaternion next = engine::LookRotation(d, engine::Vec3::up);
    // Covers part of the remaining turn per call: a turnSpeed of 5 with a 0.02 s step gives 5 x 3
    // x 0.02 = 0.3 of it. The clamp stops large speeds from turning past the goal. The factor uses
    // the physics step, so calls at another rate turn faster or slower.
    if (!doForcefully)
        next = glm::slerp(current, next, engine::Mathf::Clamp01(turnSpeed * 3.f * engine::Time::fixedDeltaTime()));
    t->SetRotation(PlayerAdvanceController::YawOnly(next, current));
}

void AIAdvanceController::TurnToTargetDirection(const engine::Transform* target, bool doForcefully, float turnSpeed) {
    if (target) TurnToTargetDirection(target->position() - transform()->position(), doForcefully, turnSpeed);
}
