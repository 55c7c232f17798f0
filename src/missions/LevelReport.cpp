#include "missions/LevelReport.hpp"

#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "missions/LevelController.hpp"
#include "population/IdleCarPositioningInEnvironmentHandler.hpp"
#include "population/Node.hpp"
#include "population/PedestrianNode.hpp"
#include "population/WaysControl.hpp"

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
    engine::Json counts{
        {"level", root->name},
        {"blocks", Children(root, "City/Blocks")},
        {"buildings", Children(root, "City/Buildings")},
        {"laneNodes", root->GetComponentsInChildren<Node>(true).size()},
        {"junctions", root->GetComponentsInChildren<WaysControl>(true).size()},
        {"walkwayNodes", root->GetComponentsInChildren<PedestrianNode>(true).size()},
        {"parkingSpots", root->GetComponentsInChildren<IdleCarPositioningInEnvironmentHandler>(true).size()},
    };
    engine::Report::Game()["levelContents"] = counts;
}

void Forget() { Counted().Reset(); }

}  // namespace LevelReport
