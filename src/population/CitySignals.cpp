// The city's people and vehicles hear what the player's side and the weapons announce: each
// handler makes the call its raiser used to make, with the same look-up and null checks.
#include "core/base/AICharacterScriptsContainer.hpp"
#include "core/base/GameSignals.hpp"
#include "core/base/VehicleScriptsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Transform.hpp"
#include "population/AICharacterMovementController.hpp"
#include "population/AIShootingController.hpp"
#include "population/CreateAI.hpp"
#include "population/DistanceFromPlayerController.hpp"
#include "population/Gadget.hpp"
#include "population/GadgetsIKController.hpp"
#include "population/PoliceChaseController.hpp"
#include "vehicles/AIVehicleAdvanceController.hpp"
#include "vehicles/BikeControl.hpp"
#include "vehicles/SongsController.hpp"

namespace {

// The lambda is called on the spot to initialise this constant, so the handlers are connected
// during static initialisation and no object has to register them. The value itself carries
// nothing.
const bool connected = [] {
    GameSignals::BikeKnockedOver().AddListener([](VehicleScriptsContainer* vehicle) {
        // The vehicle is used unchecked, so the raiser must pass a real one; its bike part may be
        // missing, and then nothing happens.
        if (BikeControl* bike = vehicle->twoWheeler.bikeControl.get()) bike->Crashed();
    });
    GameSignals::VehicleStruck().AddListener([](VehicleScriptsContainer* vehicle, float damage, bool isDamageByPlayer,
                                                engine::GameObject* inflictor, engine::Vector3 pointOfHit) {
        if (AIVehicleAdvanceController* car = vehicle->aIVehicleAdvanceController.get())
            car->Hit(damage, isDamageByPlayer, inflictor, pointOfHit, false);
    });
    // Only a registered spawner: the mode controller's pass never searches the scene for one.
    GameSignals::PlayerSpeedReported().AddListener([](float speed) {
        // CreateAI compares this speed with 10 to decide whether people and police officers may
        // appear only at nodes in the camera's view.
        if (CreateAI::HasInstance()) CreateAI::Instance()->currentPlayerVelocity = speed;
    });
    GameSignals::CharacterChangeChosen().AddListener([] {
        if (PoliceChaseController* police = PoliceChaseController::Instance()) police->PlayerAvadedFromPolice();
    });
    GameSignals::EnemyShotFired().AddListener([](AICharacterScriptsContainer* registry) {
        if (AIShootingController* gun = registry->aIShootingController.get()) gun->Fire();
    });
    GameSignals::EnemyPatrolResumed().AddListener([](AICharacterScriptsContainer* registry) {
        if (AICharacterMovementController* movement = registry->aICharacterMovementController.get()) movement->Ready();
    });
    GameSignals::DistanceFromPlayerAsked().AddListener([](const engine::GameObject* object, std::optional<float>& out) {
        // Without a meter the optional stays as the asker passed it, so an empty one still means
        // no answer and cannot be mistaken for a distance of 0.
        if (auto* meter = object->GetComponent<DistanceFromPlayerController>()) out = meter->distanceFromPlayerValue;
    });
    GameSignals::RadioOffRequested().AddListener([] {
        if (SongsController* radio = SongsController::Instance()) radio->OnDisableCallBack();
    });
    GameSignals::RiddenGadgetReleased().AddListener([](AICharacterScriptsContainer* registry) {
        GadgetsIKController* gadgetIK = registry->gadgetsIKController.get();
        // A character without this controller has no gadget to let go, so nothing is reported
        // either.
        if (!gadgetIK) return;
        // Read before the reference is cleared below, since the note needs the gadget's type; an
        // empty hand is reported as "none".
        const Gadget* gadget = gadgetIK->currentGadget.get();
        const engine::Vector3 at = registry->transform()->position();
        engine::Report::Note("gadget let go", {{"name", registry->gameObject()->name},
                                               {"gadget", gadget ? engine::EnumToString(gadget->gadgetType) : "none"},
                                               {"position", {at.x, at.y, at.z}}});
        // Drops the reference only; the gadget object is neither destroyed nor moved here.
        gadgetIK->currentGadget = nullptr;
    });
    return true;
}();

}  // namespace
