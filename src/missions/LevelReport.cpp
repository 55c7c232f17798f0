/*
 * Takes a census of the running level and stores it in the run report. Refresh compares the
 * current LevelController with the one remembered by Counted, returns when they match, and
 * otherwise walks the level's components once and replaces the "levelContents" entry. Forget
 * clears the remembered level, so the same level can be counted again.
 */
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
// A path that is not found counts as 0, so a level without a city still gets a full report.
int Children(engine::GameObject* root, const char* path) {
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->childCount() : 0;
}
}  // namespace

void Refresh() {
    if (!LevelController::HasInstance()) return;
    LevelController* level = LevelController::Instance();
    if (!level || Counted().get() == level) return;
    // Remembered before the walk, so repeated calls for this level stop at the comparison above.
    Counted() = level;
    engine::GameObject* root = level->gameObject();
    // One walk of the level (some 20,000 components) for every count, not one walk each.
    size_t laneNodes = 0, junctions = 0, walkwayNodes = 0, spots = 0, helicopters = 0, horses = 0;
    // By the template each spot names: the vehicles themselves come a frame later.
    engine::Json parked = engine::Json::object();
    for (engine::Component* c : root->GetComponentsInChildren<engine::Component>(true)) {
        const engine::TypeInfo& type = c->GetType();
        // Each IsA result adds 0 or 1, and the tests are independent, so a component matching two
        // types counts in both.
        laneNodes += type.IsA(Node::StaticType());
        junctions += type.IsA(WaysControl::StaticType());
        walkwayNodes += type.IsA(PedestrianNode::StaticType());
        helicopters += type.IsA(HelicopterControls::StaticType());
        horses += type.IsA(HorseController::StaticType());
        if (type.IsA(IdleCarPositioningInEnvironmentHandler::StaticType())) {
            auto* spot = static_cast<IdleCarPositioningInEnvironmentHandler*>(c);
            ++spots;
            const std::string kind = spot->_carPrefab.IsSet() ? spot->_carPrefab.name : std::string("random");
            // A kind not seen yet starts from 0: two spots naming the same template take its entry
            // to 1 and then 2.
            parked[kind] = parked.value(kind, 0) + 1;
        }
    }
    engine::Json counts = {
        {"level", root->name},
        {"blocks", Children(root, "City/Blocks")},
        {"buildings", Children(root, "City/Buildings")},
        {"laneNodes", laneNodes},
        {"junctions", junctions},
        {"walkwayNodes", walkwayNodes},
        {"parkingSpots", spots},
        {"parkedVehicles", parked},
        {"helicopters", helicopters},
        {"horses", horses},
    };
    engine::Report::Game()["levelContents"] = counts;
}

void Forget() { Counted().Reset(); }

}  // namespace LevelReport
