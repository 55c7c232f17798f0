#include "missions/LevelReport.hpp"

#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "missions/LevelController.hpp"
#include "population/IdleCarPositioningInEnvironmentHandler.hpp"
#include "population/Node.hpp"
#include "population/PedestrianNode.hpp"
#include "population/WaysControl.hpp"
#include "vehicles/HelicopterControls.hpp"
#include "vehicles/HorseController.hpp"

namespace LevelReport {

namespace {
engine::Ref<LevelController>& Counted() {
    static engine::Ref<LevelController> counted;
    return counted;
}
int Children(engine::GameObject* root, const char* path) {
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->childCount() : 0;
}
}  // namespace

void Refresh() {
    if (!LevelController::HasInstance()) return;
    LevelController* level = LevelController::Instance();
    if (!level || Counted().get() == level) return;
    Counted() = level;
    engine::GameObject* root = level->gameObject();
    // By the template each spot names: the vehicles themselves come a frame later.
    engine::Json parked = engine::Json::object();
    for (auto* spot : root->GetComponentsInChildren<IdleCarPositioningInEnvironmentHandler>(true)) {
        const std::string kind = spot->_carPrefab.IsSet() ? spot->_carPrefab.name : std::string("random");
        parked[kind] = parked.value(kind, 0) + 1;
    }
    engine::Json counts{
        {"level", root->name},
        {"blocks", Children(root, "City/Blocks")},
        {"buildings", Children(root, "City/Buildings")},
        {"laneNodes", root->GetComponentsInChildren<Node>(true).size()},
        {"junctions", root->GetComponentsInChildren<WaysControl>(true).size()},
        {"walkwayNodes", root->GetComponentsInChildren<PedestrianNode>(true).size()},
        {"parkingSpots", root->GetComponentsInChildren<IdleCarPositioningInEnvironmentHandler>(true).size()},
        {"parkedVehicles", parked},
        {"helicopters", root->GetComponentsInChildren<HelicopterControls>(true).size()},
        {"horses", root->GetComponentsInChildren<HorseController>(true).size()},
    };
    engine::Report::Game()["levelContents"] = counts;
}

void Forget() { Counted().Reset(); }

}  // namespace LevelReport
