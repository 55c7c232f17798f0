/*
 * Keeps pools of inactive pedestrians and traffic vehicles, places them on nodes around this
 * object's position, and instantiates police directly while the player has stars. Start launches
 * two fill routines that load templates asynchronously; each raises a flag when it ends, and
 * Update's human and traffic sections place nothing before that. The lists, caps and counts belong
 * to AIContoller and PoliceChaseController and are changed from here. The sections share one node
 * buffer and pace themselves with timers that run down to zero.
 */
#include "population/CreateAI.hpp"

#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "core/settings/DeltaTimerPerformanceHandler.hpp"
#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Random.hpp"
#include "engine/Report.hpp"
#include "engine/Routine.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/GeometryUtility.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "player/EnemyActions.hpp"
#include "player/HealthSystem.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/AIContoller.hpp"
#include "population/AIVehicle.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/Node.hpp"
#include "population/PedestrianNode.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeComponents.hpp"
#include "vehicles/CarComponents.hpp"
#include "vehicles/VehicleReport.hpp"

#include <algorithm>

SKY_DEFINE_COMPONENT(CreateAI) {
    using C = CreateAI;
    Singleton<C>::ReflectSingleton(r);
    r.Field("nodeMask", &C::nodeMask);
    r.Field("pedestrianNodeMask", &C::pedestrianNodeMask);
    r.Field("groundLayerMask", &C::groundLayerMask);
    r.Field("vehicleLayerMask", &C::vehicleLayerMask);
    r.Field("aiHumanLayerMask", &C::aiHumanLayerMask);
    r.Field("offsetDistanceVehicle", &C::offsetDistanceVehicle);
    r.Field("offsetDistanceHuman", &C::offsetDistanceHuman);
    r.Field("offsetDistancePoliceVehicle", &C::offsetDistancePoliceVehicle);
    r.Field("createAllHumansOnStart", &C::createAllHumansOnStart);
    r.Field("createAllVehiclesOnStart", &C::createAllVehiclesOnStart);
    r.Field("currentPlayerVelocity", &C::currentPlayerVelocity);
    r.Method("InstantiateVehicle", &C::InstantiateVehicle);
    r.Method("CeateAIHuman", &C::CeateAIHuman);
}

namespace {

// Without a tier handler the interval comes from a default-constructed settings object, so pacing
// does not depend on the handler being in the scene. The two functions below work the same way.
float CreateInterval() {
    DeltaTimerPerformanceHandler* tiers = DeltaTimerPerformanceHandler::Instance();
    return tiers ? tiers->CreateAIDeltaTime() : DeltaTimerPerformanceMode_DC().CreateAIDeltaTime;
}
float PoliceInterval() {
    DeltaTimerPerformanceHandler* tiers = DeltaTimerPerformanceHandler::Instance();
    return tiers ? tiers->CreatePoliceAIDeltaTime() : DeltaTimerPerformanceMode_DC().CreatePoliceAIDeltaTime;
}
float StarCheckInterval() {
    DeltaTimerPerformanceHandler* tiers = DeltaTimerPerformanceHandler::Instance();
    return tiers ? tiers->CheckToRemoveStarDeltaTime() : DeltaTimerPerformanceMode_DC().CheckToRemoveStarDeltaTime;
}
// Clamped at 0, so an expired timer stays ready until a section sets it again: 0.01 s left in a
// 0.02 s frame gives 0, not -0.01.
void Down(float& timer) { timer = std::max(0.f, timer - engine::Time::deltaTime()); }
// An object counts as gone as soon as its destruction has begun, even while the reference is still
// set, so the pool loops do not pick one that is on its way out.
bool Gone(const engine::Ref<engine::GameObject>& g) { return !g || g->IsDestroying(); }
// Judges by the default identity, not the current one. `armed` is written only when the answer is
// true, so callers set it to false beforehand.
bool IsGangster(engine::GameObject* g, bool& armed) {
    AIAdvanceController* brain = g ? g->GetComponent<AIAdvanceController>() : nullptr;
    if (!brain || brain->defaultAIIdentity != AIIdentity::Gangster) return false;
    armed = brain->canShoot;
    return true;
}

}  // namespace

// Puts a character on the route its node belongs to; the node's place among its siblings serves as
// the index within that route. A node without a PedestrianNode leaves the character's group as it
// was. The node must not be null, which both callers check first.
void CreateAI::FollowFromNode(AICharacterScriptsContainer* registry, engine::Collider* node) {
    if (PedestrianNode* spot = node->GetComponent<PedestrianNode>()) registry->wayPointGroup = spot->wayPointGroup;
    engine::Transform* at = node->transform();
    if (registry->aICharacterMovementController)
        registry->aICharacterMovementController->SetCurrentWayPointNode(at, at->GetSiblingIndex());
}

// The parent object is created on first use and again if the slot has become empty; the name
// matters only at that moment.
engine::Transform* CreateAI::Container(engine::Ref<engine::GameObject>& slot, const char* name) {
    if (!slot) slot = engine::GameObject::Create(name);
    return slot->transform();
}

// Tests the collider's bounds against the view volume, so a partly visible node counts as in view,
// and so does one hidden behind a wall. Without a main camera the answer is false, which makes
// near traffic nodes count as hidden.
bool CreateAI::InCameraView(engine::Collider* c) const {
    engine::Camera* cam = engine::Camera::main();
    return cam && c && engine::GeometryUtility::TestPlanesAABB(cam->CalculateFrustumPlanes(), c->bounds());
}

// The ray starts half a unit above the point and runs one unit down, so the ground may lie up to
// 0.5 above or below it: for a node at height 10 it covers 10.5 to 9.5. On a miss `hit` is left
// untouched.
bool CreateAI::GroundUnder(const engine::Vector3& at, engine::Vector3& hit) const {
    engine::RaycastHit h;
    if (!engine::Physics::Raycast(at + engine::Vector3(0, 0.5f, 0), engine::Vector3(0, -1, 0), h, 1.f, groundLayerMask))
        return false;
    hit = h.point;
    return true;
}

// A name with no entry has not failed yet and counts as usable. An empty list gives false, which
// is what ends the fill routines when there is nothing to load.
bool CreateAI::AnyUsable(const std::vector<std::string>& names) const {
    for (const auto& n : names) {
        auto it = loadFailures_.find(n);
        if (it == loadFailures_.end() || it->second < kMaxLoadFailures) return true;
    }
    return false;
}

// Draws among the names that have not used up their failures; a name listed twice has twice the
// chance. The index relies on the integer range excluding its upper bound. An empty result means
// no name is left, and both callers' paths turn that into doing nothing.
std::string CreateAI::DrawName(const std::vector<std::string>& names) {
    std::vector<const std::string*> usable;
    for (const auto& n : names)
        if (loadFailures_[n] < kMaxLoadFailures) usable.push_back(&n);
    if (usable.empty()) return {};
    return *usable[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(usable.size())))];
}

// Both flags go down before the routines start, since the routines raise them when they finish.
void CreateAI::Start() {
    createVehicles = false;
    createHumans = false;
    StartCoroutine(FillHumans());
    StartCoroutine(FillVehicles());
}

engine::Routine CreateAI::FillHumans() {
    // While this is set, HumanSection does not start a second fill when it removes a destroyed
    // human from the pool.
    fillingHumans_ = true;
    while (AIContoller* m = AIContoller::Instance()) {
        // Loads still under way count toward the cap; otherwise a slow load would be asked for
        // again each frame. With a cap of 10, 7 made and 3 pending, nothing more is requested.
        if (createAllHumansOnStart && !m->humansPrefabsStrings.empty() &&
            m->CurrentInstantiatedHumansCount + pendingHumans_ < m->maxHumans)
            CeateAIHuman(DrawName(m->humansPrefabsStrings));
        co_await engine::WaitForEndOfFrame();
        // Every name failing, or nothing to fill from: stop asking.
        const bool exhausted = !AnyUsable(m->humansPrefabsStrings);
        // Only finished humans count here, so the routine goes on waiting while the last loads are
        // pending. With 8 of 10 made and 2 pending it requests nothing but does not end yet.
        if (m->CurrentInstantiatedHumansCount >= m->maxHumans || exhausted) break;
    }
    fillingHumans_ = false;
    createHumans = true;
}

engine::Routine CreateAI::FillVehicles() {
    while (AIContoller* m = AIContoller::Instance()) {
        // The call checks the cap, pending loads included, and the drawn name by itself, so no
        // condition on them is needed here.
        if (createAllVehiclesOnStart) InstantiateVehicle();
        co_await engine::WaitForEndOfFrame();
        const bool exhausted = !AnyUsable(m->vehiclesPrefabsStrings);
        if (m->CurrentInstantiatedVehiclesCount >= m->maxVehicles || exhausted) break;
    }
    createVehicles = true;
}

// An empty name is DrawName's way of saying nothing is usable. It is dropped before the pending
// count goes up, because only LoadHuman brings that count down again.
void CreateAI::CeateAIHuman(const std::string& assetName) {
    if (assetName.empty()) return;
    ++pendingHumans_;
    StartCoroutine(LoadHuman(assetName));
}

// Counts the gangsters from the pool itself instead of adjusting the old numbers, so those
// destroyed anywhere drop out. Armed and unarmed ones are kept apart because each kind has its own
// limit.
void CreateAI::RecountGangsters() {
    AIContoller* m = AIContoller::Instance();
    if (!m) return;
    int plain = 0, shooters = 0;
    for (auto& h : m->humansInstancedList) {
        bool armed = false;
        // The conditional yields the variable itself, so the increment lands on whichever counter
        // was chosen.
        if (!Gone(h) && IsGangster(h.get(), armed)) ++(armed ? shooters : plain);
    }
    m->CurrentInstantiatedGangstersCount = plain;
    m->CurrentInstantiatedGangstersShooterCount = shooters;
}

engine::Routine CreateAI::LoadHuman(std::string name) {
    engine::AssetRequestPtr request = engine::Assets::LoadTemplateAsync(name);
    co_await std::static_pointer_cast<engine::AsyncOperation>(request);
    // Lowered before any of the exits below, so a load that fails or is no longer wanted does not
    // keep its place reserved.
    --pendingHumans_;
    AIContoller* m = AIContoller::Instance();
    if (!m) co_return;
    if (!request->found) {
        // Each failure counts against the name; at kMaxLoadFailures DrawName stops offering it and
        // AnyUsable stops counting on it.
        ++loadFailures_[name];
        co_return;
    }
    // The cap is checked again because other loads may have finished during the wait.
    if (m->CurrentInstantiatedHumansCount >= m->maxHumans) co_return;
    engine::GameObject* human = engine::Assets::Instantiate(name, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0),
                                                            Container(characterAIContainer, "Character AI Container"));
    if (!human) {
        ++loadFailures_[name];
        co_return;
    }
    // The shares count what the pool holds now: a gangster destroyed elsewhere frees its place.
    RecountGangsters();
    bool armed = false;
    // The new human is not in the list yet, so the recount did not include it and it must be added
    // by hand. With a limit of 2 and two unarmed gangsters pooled, a third is destroyed without
    // counting as a load failure, and an armed one is judged by the other limit.
    if (IsGangster(human, armed)) {
        int& count = armed ? m->CurrentInstantiatedGangstersShooterCount : m->CurrentInstantiatedGangstersCount;
        if (count >= (armed ? m->maxGangstersShooterInPublic() : m->maxGangstersInPublic())) {
            engine::Destroy(human);
            co_return;
        }
        ++count;
    }
    ++m->CurrentInstantiatedHumansCount;
    human->name = human->name + " " + std::to_string(m->CurrentInstantiatedHumansCount);
    // Inactive is what marks a pool member as free: HumanSection takes the first one whose own
    // active flag is off.
    human->SetActive(false);
    m->humansInstancedList.emplace_back(human);
}

void CreateAI::InstantiateVehicle() {
    AIContoller* m = AIContoller::Instance();
    // Finished and pending vehicles together must stay below the cap, so repeated calls while
    // loads are running do not ask for too many.
    if (!m || m->CurrentInstantiatedVehiclesCount + pendingVehicles_ >= m->maxVehicles) return;
    const std::string name = DrawName(m->vehiclesPrefabsStrings);
    if (name.empty()) return;
    // Counted when the load completes: a failed load leaves the pool short by nothing.
    ++pendingVehicles_;
    StartCoroutine(LoadVehicle(name));
}

engine::Routine CreateAI::LoadVehicle(std::string name) {
    engine::AssetRequestPtr request = engine::Assets::LoadTemplateAsync(name);
    co_await std::static_pointer_cast<engine::AsyncOperation>(request);
    --pendingVehicles_;
    AIContoller* m = AIContoller::Instance();
    if (!m) co_return;
    engine::GameObject* vehicle =
        request->found ? engine::Assets::Instantiate(name, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0),
                                                     Container(vehicleAIContainer, "Vehicle AI Container"))
                       : nullptr;
    // A template that was not found and one that could not be instantiated end up here alike, and
    // both count against the name.
    if (!vehicle) {
        ++loadFailures_[name];
        co_return;
    }
    // Another load may have taken the last place during the wait. The vehicle exists by now, so it
    // has to be destroyed, not just left out of the list.
    if (m->CurrentInstantiatedVehiclesCount >= m->maxVehicles) {
        engine::Destroy(vehicle);
        co_return;
    }
    ++m->CurrentInstantiatedVehiclesCount;
    vehicle->SetActive(false);
    vehicle->name = "AIVehicle " + std::to_string(m->CurrentInstantiatedVehiclesCount);
    m->vehicleInstancedList.emplace_back(vehicle);
}

// Writes the current counts as a note and into the game's report section. The pooled totals cover
// live objects whether placed or not, while the active ones are the controller's running counts.
void CreateAI::NotePopulation() {
    AIContoller* m = AIContoller::Instance();
    if (!m) return;
    PoliceChaseController* chase = PoliceChaseController::Instance();
    int humansPool = 0, vehiclesPool = 0;
    for (auto& h : m->humansInstancedList) humansPool += !Gone(h);
    for (auto& v : m->vehicleInstancedList) vehiclesPool += !Gone(v);
    peakHumans_ = std::max(peakHumans_, m->currentHumans);
    peakVehicles_ = std::max(peakVehicles_, m->currentVehicles);
    peakHumanPool_ = std::max(peakHumanPool_, humansPool);
    peakVehiclePool_ = std::max(peakVehiclePool_, vehiclesPool);
    const engine::Vector3 at = transform()->position();
    engine::Json counts = {{"humansActive", m->currentHumans},  {"humansPooled", humansPool},
                           {"vehiclesActive", m->currentVehicles}, {"vehiclesPooled", vehiclesPool},
                           {"maxHumans", m->maxHumans},          {"maxVehicles", m->maxVehicles},
                           {"position", {at.x, at.y, at.z}}};
    // The police figures appear only when a chase controller exists.
    if (chase) {
        counts["stars"] = chase->currentStars;
        counts["totalKills"] = chase->totalKills;
        counts["policeVehicles"] = chase->policeVehiclesChasing;
        counts["policeMen"] = chase->policeMenChasing;
        // How close the chase has come: the nearest live police car and police man.
        const auto nearest = [&at](const std::vector<engine::Ref<engine::GameObject>>& list, float& best) {
            // -1 stands for nothing found yet, so the first live object is taken whatever its
            // distance. It is reset at each call, which lets `d` serve for both the cars and the
            // officers.
            best = -1.f;
            engine::GameObject* found = nullptr;
            for (const auto& g : list)
                if (!Gone(g) && g->activeInHierarchy()) {
                    const float d = engine::Distance(at, g->transform()->position());
                    if (best < 0.f || d < best) best = d, found = g.get();
                }
            return found;
        };
        float d = -1.f;
        if (engine::GameObject* car = nearest(chase->policeVehiclesInstancedList, d)) {
            counts["policeVehicleDistance"] = d;
            counts["policeVehicle"] = VehicleReport::Detail(car);
        }
        if (nearest(chase->policeMenInstancedList, d)) counts["policeManDistance"] = d;
    }
    engine::Report::Note("population counted", counts);
    engine::Json& section = engine::Report::Game()["population"];
    // Replacing the whole section removes keys that no longer apply, such as a police distance
    // from a second ago. The peaks must therefore be added after this assignment.
    section = counts;
    section["peakHumansActive"] = peakHumans_;
    section["peakVehiclesActive"] = peakVehicles_;
    section["peakHumansPooled"] = peakHumanPool_;
    section["peakVehiclesPooled"] = peakVehiclePool_;
}

// Reporting comes before the player check and goes on while the player is dead or absent; the
// timers and all placement stop in that case.
void CreateAI::Update() {
    reportTimer_ -= engine::Time::deltaTime();
    if (reportTimer_ <= 0.f) {
        // Adding one second instead of setting the timer to 1 keeps the overshoot: 0.01 left in a
        // 0.03 s frame becomes -0.02, then 0.98, so the rhythm does not drift.
        reportTimer_ += 1.f;
        NotePopulation();
    }
    PlayerCharacterScriptsContainer* player = PlayerCharacterScriptsContainer::Instance();
    if (!player || (player->healthSystem && player->healthSystem->isDead())) return;
    Down(humanTimer);
    Down(vehicleTimer);
    HumanSection();
    TrafficSection();
    PoliceChaseController* chase = PoliceChaseController::Instance();
    // The police timers are counted down inside this call, so they stand still while there are no
    // stars.
    if (chase && chase->currentStars > 0) PoliceSection();
}

// Runs only once the first fill has ended and its timer has expired. A pass can place several
// humans, one per suitable node, until the cap is reached; the timer it sets only delays the next
// pass.
void CreateAI::HumanSection() {
    AIContoller* m = AIContoller::Instance();
    if (!m || !createHumans || humanTimer > 0.f) return;
    if (!m->humansPrefabsStrings.empty() && m->CurrentInstantiatedHumansCount + pendingHumans_ < m->maxHumans) {
        CeateAIHuman(DrawName(m->humansPrefabsStrings));
        // The timer was tested above, so this request does not stop the present pass from going on
        // to place someone.
        humanTimer = CreateInterval();
    }
    if (m->currentHumans >= m->maxHumans) return;
    float r = m->areaRadiusToGenerateHumanTrafficMax;
    // Above speed 10 the full radius is searched but nodes must be in view; otherwise the radius
    // is halved and the view is ignored. A maximum of 100 thus becomes 50 for a player who is
    // standing still.
    createInCamera = currentPlayerVelocity > 10.f;
    if (!createInCamera) r *= 0.5f;
    const engine::Vector3 here = transform()->position();
    // nodes_ is shared with the traffic and police sections and refilled by each, so what it holds
    // is good only for the loop that follows.
    const int found = engine::Physics::OverlapSphereNonAlloc(here, r, nodes_, pedestrianNodeMask,
                                                             engine::QueryTriggerInteraction::Collide);
    for (int i = 0; i < found && m->currentHumans < m->maxHumans; ++i) {
        engine::Collider* node = nodes_[static_cast<size_t>(i)];
        // The query finds colliders that touch the sphere, whose own positions may lie outside it,
        // so the upper distance has to be tested as well as the lower.
        const float d = engine::Distance(here, node->transform()->position());
        if (!(d < r && d > m->areaRadiusToGenerateHumanTrafficMin)) continue;
        if (createInCamera && !InCameraView(node)) continue;
        auto& list = m->humansInstancedList;
        for (size_t k = 0; k < list.size(); ++k) {
            // Erasing shifts the later entries, so the scan ends here and this node gets nobody.
            // The counts are taken afresh from what is left, and a fill routine is started to
            // replace the loss unless one is already running.
            if (Gone(list[k])) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
                humanTimer = CreateInterval();
                m->CurrentInstantiatedHumansCount = static_cast<int>(list.size());
                RecountGangsters();
                if (!fillingHumans_) StartCoroutine(FillHumans());
                break;
            }
            if (!list[k]->activeSelf()) {
                // The result is not used: after a refusal the human stays inactive, and the next
                // suitable node tries it again.
                RepoolAIHumanNodeBased(node, list[k].get());
                humanTimer = CreateInterval();
                break;
            }
        }
    }
}

void CreateAI::TrafficSection() {
    AIContoller* m = AIContoller::Instance();
    if (!m || !createVehicles || vehicleTimer > 0.f) return;
    // This request does not touch the timer; only an attempt at placement does.
    if (m->CurrentInstantiatedVehiclesCount < m->maxVehicles) InstantiateVehicle();
    if (m->currentVehicles >= m->maxVehicles) return;
    const engine::Vector3 here = transform()->position();
    const int found = engine::Physics::OverlapSphereNonAlloc(here, m->vehicleTrafficRangeMaxDistance, nodes_, nodeMask,
                                                             engine::QueryTriggerInteraction::Collide);
    for (int i = 0; i < found && m->currentVehicles < m->maxVehicles; ++i) {
        engine::Collider* c = nodes_[static_cast<size_t>(i)];
        Node* node = c->GetComponent<Node>();
        const float d = engine::Distance(here, c->transform()->position());
        // With limits of 40 and 120, a node at 80 qualifies whether seen or not, while one at 25
        // or exactly 40 qualifies only when out of the camera's view, so that no vehicle appears
        // close by in plain sight.
        const bool ring = d > m->vehicleTrafficRangeMinDistance && d < m->vehicleTrafficRangeMaxDistance;
        const bool hiddenNear = d <= m->vehicleTrafficRangeMinDistance && !InCameraView(c);
        if (!node || !(ring || hiddenNear)) continue;
        auto& list = m->vehicleInstancedList;
        for (size_t k = 0; k < list.size(); ++k) {
            // As with humans, one removal ends the scan for this node. Lowering the count is
            // enough to have the vehicle replaced, since the next pass requests one whenever the
            // count is below the cap.
            if (Gone(list[k])) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
                m->CurrentInstantiatedVehiclesCount = static_cast<int>(list.size());
                break;
            }
            if (!list[k]->activeSelf()) {
                RepoolAIVehicle(node, list[k].get());
                vehicleTimer = CreateInterval();
                break;
            }
        }
    }
}

// Places a pooled human on a node. The tests come before any change, so on false the human is
// still inactive, uncounted and free for another node. It is activated only after its route has
// been set, so it does not wake on the route of its last placement.
bool CreateAI::RepoolAIHumanNodeBased(engine::Collider* node, engine::GameObject* pooled) {
    AIContoller* m = AIContoller::Instance();
    if (!m || !node || !pooled || m->currentHumans >= m->maxHumans) return false;
    const engine::Vector3 at = node->transform()->position();
    // This query needs its own buffer, near_: the callers are in the middle of walking nodes_, and
    // using that here would overwrite the nodes still to come.
    if (engine::Physics::OverlapSphereNonAlloc(at, offsetDistanceHuman, near_, vehicleLayerMask | aiHumanLayerMask) > 0)
        return false;
    engine::Vector3 ground;
    if (!GroundUnder(at, ground)) return false;
    pooled->transform()->SetPositionAndRotation(ground + engine::Vector3(0, 0.1f, 0), engine::Quaternion(1, 0, 0, 0));
    MakeAIReadyToFollowPath(pooled);
    if (auto* registry = pooled->GetComponent<AICharacterScriptsContainer>()) {
        FollowFromNode(registry, node);
    }
    if (auto* culling = pooled->GetComponent<DistanceFromPlayerController>()) culling->isAIGeneratedByCreateAI = true;
    pooled->SetActive(true);
    ++m->currentHumans;
    return true;
}

// Brings back the walking setup after whatever the character did before: brain and movement on,
// fighter off. An object without a character registry is left as it is.
void CreateAI::MakeAIReadyToFollowPath(engine::GameObject* pooled) {
    auto* registry = pooled ? pooled->GetComponent<AICharacterScriptsContainer>() : nullptr;
    if (!registry) return;
    if (registry->aIAdvanceController) registry->aIAdvanceController->SetEnabled(true);
    if (registry->aICharacterMovementController) registry->aICharacterMovementController->SetEnabled(true);
    if (auto* fighter = pooled->GetComponent<EnemyActions>()) fighter->SetEnabled(false);
    if (auto* culling = pooled->GetComponent<DistanceFromPlayerController>()) culling->isAIGeneratedByCreateAI = true;
    // Every placement starts the character afresh: a pooled one may come back from a chase.
    if (AIAdvanceController* brain = registry->aIAdvanceController.get()) {
        // Lowered before the call, so Init meets the character as one that has not been set up
        // yet.
        brain->isInitialized = false;
        brain->Init();
        brain->SetRigidbodyConstraints();
    }
    if (engine::Animator* animator = pooled->GetComponentInChildren<engine::Animator>(true)) animator->applyRootMotion = false;
}

// Gives the driver its direction and target, then turns and shifts the vehicle to suit. The caller
// must already have put the vehicle at the node, because both the heading and the sideways shift
// start from its present position. Without a driver nothing is changed.
void CreateAI::SetUpDriverOnNode(engine::GameObject* vehicle, Node* node) {
    auto* registry = vehicle->GetComponent<VehicleScriptsContainer>();
    AIVehicle* driver = registry ? registry->aIVehicle.get() : nullptr;
    if (!driver) return;
    engine::Transform* t = vehicle->transform();
    engine::Transform* target = nullptr;
    float side = 0;
    // On a two-way road the direction is drawn at random: 1 drives Left toward previousNode,
    // anything else Right toward nextNode. On other roads it is Right toward nextNode. The way,
    // the status text and the target are set together in each case and must stay matched.
    if (node->mode == "TwoWay") {
        randomWay = engine::Random::Range(1, 3);
        if (randomWay == 1) {
            driver->wayMove = WayMove::Left;
            driver->myStatue = "NextPoint";
            target = node->previousNode.get();
        } else {
            driver->wayMove = WayMove::Right;
            driver->myStatue = "PreviousPoint";
            target = node->nextNode.get();
        }
        // The shift goes to the vehicle's own right, so the two directions end up on opposite
        // sides: with a width of 3 on a straight road they are 6 apart.
        side = node->widthDistance;
    } else {
        driver->wayMove = WayMove::Right;
        driver->myStatue = "PreviousPoint";
        target = node->nextNode.get();
        // Spreads vehicles across the middle half of the road: a width of 3 gives a shift between
        // -1.5 and 1.5.
        side = engine::Random::Range(-node->widthDistance, node->widthDistance) * 0.5f;
    }
    driver->nextNode = target;
    driver->currentNode = node->transform();
    if (target) {
        engine::Vector3 toward = target->position() - t->position();
        // Height is dropped so that the vehicle stays level on a slope. What is left can be almost
        // zero, and normalising that would give no usable direction, hence the length test below.
        toward.y = 0;
        if (glm::length(toward) > 0.001f) t->SetRotation(engine::LookRotation(glm::normalize(toward)));
    }
    // Must follow the turn, since right() depends on the rotation. Without a target the vehicle is
    // shifted along the right of the rotation the caller gave it.
    t->SetPosition(t->position() + t->right() * side);
    if (registry->aIVehicleAdvanceController) registry->aIVehicleAdvanceController->RecoverDestroyedVehicle();
    if (registry->healthSystem) registry->healthSystem->Init();
}

// The same scheme as for humans, but only vehicles block the spot; people standing there do not.
// All refusals come before the count is raised, so a failed attempt leaves the pooled vehicle
// free.
bool CreateAI::RepoolAIVehicle(Node* node, engine::GameObject* pooled) {
    AIContoller* m = AIContoller::Instance();
    if (!m || !node || !pooled || m->currentVehicles >= m->maxVehicles) return false;
    const engine::Vector3 at = node->transform()->position();
    if (engine::Physics::OverlapSphereNonAlloc(at, offsetDistanceVehicle, near_, vehicleLayerMask) > 0) return false;
    engine::Vector3 ground;
    if (!GroundUnder(at, ground)) return false;
    ++m->currentVehicles;
    pooled->transform()->SetPositionAndRotation(ground + engine::Vector3(0, 0.25f, 0), engine::Quaternion(1, 0, 0, 0));
    if (auto* registry = pooled->GetComponent<VehicleScriptsContainer>()) {
        SetUpDriverOnNode(pooled, node);
        if (AIVehicle* driver = registry->aIVehicle.get()) {
            driver->vehicleStatus = VehicleStatus::AI;
            driver->AIAccelSmoothnessValue = driver->forwardSpeed;
        }
        if (registry->distanceFromPlayerController) registry->distanceFromPlayerController->isAIGeneratedByCreateAI = true;
        // At most one of the two is called, and the car part wins if both are present.
        if (registry->fourWheeler.carComponents) registry->fourWheeler.carComponents->PlayerOutOfVehicle();
        else if (registry->twoWheeler.bikeComponents) registry->twoWheeler.bikeComponents->PlayerOutOfVehicle();
    }
    pooled->SetActive(true);
    engine::Report::Note("vehicle placed", {{"name", pooled->name},
                                            {"node", node->gameObject()->name},
                                            {"position", {at.x, at.y, at.z}},
                                            {"active", m->currentVehicles}});
    return true;
}

// Runs the star check, then the cars, then the officers, each on its own timer. Cars and officers
// follow one scheme: at most one attempt per interval, then a test for whether the present wave is
// used up.
void CreateAI::PoliceSection() {
    PoliceChaseController* chase = PoliceChaseController::Instance();
    AIContoller* m = AIContoller::Instance();
    if (!chase || !m) return;
    Down(policeVehicleTimer);
    Down(policeManTimer);
    Down(checkToRemoveStarTimer);
    if (checkToRemoveStarTimer <= 0.f) {
        chase->CheckToRemoveStar();
        checkToRemoveStarTimer = StarCheckInterval();
    }
    const engine::Vector3 here = transform()->position();
    if (policeVehicleTimer <= 0.f) {
        // Those killed keep their places until the wave is over. With a cap of 3, one chasing and
        // two killed, no car is created; the third kill brings the pause and clears the count,
        // which frees the places again.
        if (chase->policeVehiclesChasing + chase->policeVehiclesChasingKilled < chase->maxPoliceVehiclesToChase) {
            const int found = engine::Physics::OverlapSphereNonAlloc(here, m->areaRadiusToGeneratePoliceVehicleTraffic, nodes_,
                                                                     nodeMask | pedestrianNodeMask,
                                                                     engine::QueryTriggerInteraction::Collide);
            for (int i = 0; i < found; ++i) {
                engine::Collider* c = nodes_[static_cast<size_t>(i)];
                const float d = engine::Distance(here, c->transform()->position());
                Node* node = c->GetComponent<Node>();
                // Pedestrian nodes are searched too, but only a collider carrying a Node can be
                // used, since the driver needs its links to other nodes.
                if (!node || !(d > m->policeVehicleTrafficRangeMinDistance && d < m->policeVehicleTrafficRangeMaxDistance))
                    continue;
                CreatePoliceVehicle(node);
                // Set whether or not the car could be placed, so a blocked node costs one
                // interval. When no node is in range the timer stays at 0 and the search is
                // repeated next frame.
                policeVehicleTimer = PoliceInterval();
                break;
            }
        }
        // At least: a wave killed beyond a lower level's cap still pauses and starts afresh.
        if (chase->policeVehiclesChasingKilled >= chase->maxPoliceVehiclesToChase) {
            // A cap of 0 passes this test as well, so at such a level the search is tried only
            // every 5 seconds.
            policeVehicleTimer = 5.f;
            chase->policeVehiclesChasingKilled = 0;
        }
    }
    if (policeManTimer <= 0.f) {
        if (chase->policeMenChasing + chase->policeMenChasingKilled < chase->maxPoliceMenToChase) {
            const int found =
                engine::Physics::OverlapSphereNonAlloc(here, m->areaRadiusToGeneratePoliceMenTrafficMax, nodes_,
                                                       pedestrianNodeMask, engine::QueryTriggerInteraction::Collide);
            // The same speed rule as for pedestrians decides whether the node must be in view, but
            // here the search radius is not halved for a slow player.
            createInCamera = currentPlayerVelocity > 10.f;
            for (int i = 0; i < found; ++i) {
                engine::Collider* c = nodes_[static_cast<size_t>(i)];
                const float d = engine::Distance(here, c->transform()->position());
                if (!(d > m->areaRadiusToGeneratePoliceMenTrafficMin && d < m->areaRadiusToGeneratePoliceMenTrafficMax)) continue;
                if (createInCamera && !InCameraView(c)) continue;
                CreatePoliceAIHumanNodeBased(c);
                policeManTimer = PoliceInterval();
                break;
            }
        }
        if (chase->policeMenChasingKilled >= chase->maxPoliceMenToChase) {
            policeManTimer = 5.f;
            chase->policeMenChasingKilled = 0;
        }
    }
}

// Police cars are instantiated for each placement instead of being taken from a pool. Blocked
// spots, missing ground and an empty template list are all refused before anything is created or
// counted.
bool CreateAI::CreatePoliceVehicle(Node* node) {
    PoliceChaseController* chase = PoliceChaseController::Instance();
    if (!chase || !node) return false;
    const engine::Vector3 at = node->transform()->position();
    if (engine::Physics::OverlapSphereNonAlloc(at, offsetDistancePoliceVehicle, near_, vehicleLayerMask) > 0) return false;
    engine::Vector3 ground;
    if (!GroundUnder(at, ground)) return false;
    const auto& templates = chase->currentLevelPoliceVehiclesPrefabs();
    if (templates.empty()) return false;
    const auto& pick = templates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(templates.size())))];
    engine::GameObject* car = engine::Assets::Instantiate(pick, ground + engine::Vector3(0, 0.5f, 0),
                                                          engine::Quaternion(1, 0, 0, 0),
                                                          Container(policeVehicleContainer, "Police Vehicle Container"));
    if (!car) return false;
    ++chase->policeVehiclesChasing;
    chase->policeVehiclesInstancedList.emplace_back(car);
    car->name = "Police Vehicle " + std::to_string(chase->policeVehiclesChasing);
    // Kept inactive while the driver is set up, so that it becomes active already chasing and
    // marked as police.
    car->SetActive(false);
    if (auto* registry = car->GetComponent<VehicleScriptsContainer>()) {
        SetUpDriverOnNode(car, node);
        if (registry->aIVehicle) registry->aIVehicle->vehicleStatus = VehicleStatus::Chasing;
        if (registry->distanceFromPlayerController) registry->distanceFromPlayerController->isPolice = true;
        if (registry->fourWheeler.carComponents) registry->fourWheeler.carComponents->PlayerOutOfVehicle();
        else if (registry->twoWheeler.bikeComponents) registry->twoWheeler.bikeComponents->PlayerOutOfVehicle();
    }
    car->SetActive(true);
    engine::Report::Note("police vehicle placed",
                         {{"name", car->name}, {"position", {at.x, at.y, at.z}}, {"stars", chase->currentStars}});
    return true;
}

// Unlike a pedestrian, an officer is placed relative to the node's own height without looking for
// the ground, and only other characters block the spot, not vehicles.
bool CreateAI::CreatePoliceAIHumanNodeBased(engine::Collider* node) {
    PoliceChaseController* chase = PoliceChaseController::Instance();
    AIContoller* m = AIContoller::Instance();
    if (!chase || !m || !node) return false;
    const engine::Vector3 at = node->transform()->position();
    if (engine::Physics::OverlapSphereNonAlloc(at, offsetDistanceHuman, near_, aiHumanLayerMask) > 0) return false;
    const auto& templates = chase->currentLevelPoliceMenPrefabs();
    if (templates.empty()) return false;
    const auto& pick = templates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(templates.size())))];
    engine::GameObject* officer = engine::Assets::Instantiate(pick, at + engine::Vector3(0, 0.1f, 0),
                                                              engine::Quaternion(1, 0, 0, 0),
                                                              Container(policeMenContainer, "Police Men AI Container"));
    if (!officer) return false;
    officer->SetActive(false);
    // The count is raised only at the end, so the first officer of a chase gets the number 0,
    // while police cars start at 1.
    officer->name = officer->name + " " + std::to_string(chase->policeMenChasing);
    chase->policeMenInstancedList.emplace_back(officer);
    if (auto* registry = officer->GetComponent<AICharacterScriptsContainer>()) {
        if (registry->distanceFromPlayerController) {
            registry->distanceFromPlayerController->isPolice = true;
            registry->distanceFromPlayerController->distanceFromPlayerValue = 0;
        }
        if (AIAdvanceController* brain = registry->aIAdvanceController.get()) {
            brain->currentAIIdentity = AIIdentity::Police;
            // Identity, senses, sight and route are all set while the officer is inactive, so they
            // are in place when it is activated below.
            brain->awakeAISensesOnStart = true;
        }
        if (auto* fighter = officer->GetComponent<EnemyActions>()) {
            fighter->defaultSightDistance = m->areaRadiusToDisablePoliceMenTraffic;
            fighter->SetSightDistance(m->policeMenSightDistance, true);
        }
        FollowFromNode(registry, node);
    }
    officer->SetActive(true);
    ++chase->policeMenChasing;
    engine::Report::Note("police officer placed",
                         {{"name", officer->name}, {"position", {at.x, at.y, at.z}}, {"stars", chase->currentStars}});
    return true;
}
