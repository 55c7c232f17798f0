#pragma once
// The population spawner. At start it fills the pedestrian and traffic pools of `AIContoller`
// from the game's assets, one request a frame, all inactive; then, on the device tier's
// interval, it puts inactive pool objects back on pedestrian and lane nodes in a ring around
// itself (the scene keeps it with the player), preferring places the camera does not see, and
// while the wanted level is up it places police vehicles and police men. The culling returns
// objects to the pools.
#include "core/base/Singleton.hpp"
#include "engine/Math.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace engine {
class Collider;
}
class AICharacterScriptsContainer;
class Node;

class CreateAI : public Singleton<CreateAI> {
    SKY_COMPONENT(CreateAI, Singleton<CreateAI>)
public:
    // A template whose load fails this many times is not asked for again.
    static constexpr int kMaxLoadFailures = 3;

    uint32_t nodeMask = 16;
    uint32_t pedestrianNodeMask = 22;
    uint32_t groundLayerMask = 11;
    // Layers of vehicle bodies (also the traffic driver's look-ahead) and of characters.
    uint32_t vehicleLayerMask = 0;
    uint32_t aiHumanLayerMask = 0;
    float offsetDistanceVehicle = 25;
    float offsetDistanceHuman = 25;
    float offsetDistancePoliceVehicle = 10;
    bool createHumans = true;
    bool createVehicles = true;
    bool createAllHumansOnStart = true;
    bool createAllVehiclesOnStart = true;
    float humanTimer = 0, vehicleTimer = 0, policeVehicleTimer = 0, policeManTimer = 0, checkToRemoveStarTimer = 0;
    // m/s, written after each frame by the player's controllers; above 10 the spawner also
    // spawns inside the camera's view.
    float currentPlayerVelocity = 0;
    bool createInCamera = false;
    int randomWay = 0;
    engine::Ref<engine::GameObject> characterAIContainer, vehicleAIContainer, policeVehicleContainer, policeMenContainer;

    // Adds one vehicle to the pool (counted when its load completes).
    void InstantiateVehicle();
    // Loads one pedestrian by name and adds it to the pool.
    void CeateAIHuman(const std::string& assetName);
    // Placements; false when the node or the pool object was passed over.
    bool RepoolAIHumanNodeBased(engine::Collider* node, engine::GameObject* pooled);
    bool RepoolAIVehicle(Node* node, engine::GameObject* pooled);
    void MakeAIReadyToFollowPath(engine::GameObject* pooled);
    bool CreatePoliceVehicle(Node* node);
    bool CreatePoliceAIHumanNodeBased(engine::Collider* node);
    // The gangster counters recounted from the live pool.
    void RecountGangsters();

    void Start() override;
    void Update() override;

    // Loads started and not yet completed.
    int pendingHumanLoads() const { return pendingHumans_; }
    int pendingVehicleLoads() const { return pendingVehicles_; }

private:
    engine::Routine FillHumans();
    engine::Routine FillVehicles();
    engine::Routine LoadHuman(std::string name);
    engine::Routine LoadVehicle(std::string name);
    void HumanSection();
    void TrafficSection();
    void PoliceSection();
    // A name of the list that has not failed too often; empty when none is left.
    std::string DrawName(const std::vector<std::string>& names);
    bool AnyUsable(const std::vector<std::string>& names) const;
    bool InCameraView(engine::Collider* c) const;
    bool GroundUnder(const engine::Vector3& at, engine::Vector3& hit) const;
    // The node's path and the node itself as the first way point.
    void FollowFromNode(AICharacterScriptsContainer* registry, engine::Collider* node);
    void SetUpDriverOnNode(engine::GameObject* vehicle, Node* node);
    engine::Transform* Container(engine::Ref<engine::GameObject>& slot, const char* name);
    std::array<engine::Collider*, 30> nodes_{};
    std::array<engine::Collider*, 5> near_{};
    // The run report's population figures, once a second of game time.
    void NotePopulation();
    float reportTimer_ = 0;
    int peakHumans_ = 0, peakVehicles_ = 0, peakHumanPool_ = 0, peakVehiclePool_ = 0;
    std::map<std::string, int> loadFailures_;
    int pendingHumans_ = 0, pendingVehicles_ = 0;
    bool fillingHumans_ = false;
};
