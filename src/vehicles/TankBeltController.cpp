#include "vehicles/TankBeltController.hpp"

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/VehicleControl.hpp"
#include "vehicles/VehicleReport.hpp"

#include <cmath>

SKY_DEFINE_COMPONENT(TankBeltController) {
    r.Field("_meshRenderer", &TankBeltController::_meshRenderer);
    r.Field("VehicleControlInstance", &TankBeltController::VehicleControlInstance);
    r.Field("scrollSpeed", &TankBeltController::scrollSpeed);
}

void TankBeltController::Update() {
    VehicleControl* tank = VehicleControlInstance.get();
    engine::MeshRenderer* belt = _meshRenderer.get();
    if (!tank || !belt) return;
    float step = 0;
    const float limit = tank->carSetting.LimitForwardSpeed;
    if (tank->speed > 0 && limit > 0) {
        // A step per frame, as the tracks were tuned; reverse gear scrolls them the other way.
        step = tank->speed / limit * scrollSpeed * (tank->currentGear >= 1 ? 1.f : -1.f);
        if (engine::Material* material = belt->material())
            // Kept within one texture unit: the texture repeats, and a long drive keeps its precision.
            material->mainTextureOffset.y = std::fmod(material->mainTextureOffset.y + step, 1.f);
    }
    const AIVehicle* driver = tank->GetComponent<AIVehicle>();
    if (!driver || driver->vehicleStatus != VehicleStatus::Player) return;
    reportTimer_ -= engine::Time::deltaTime();
    if (reportTimer_ > 0) return;
    reportTimer_ = 1.f;
    VehicleReport::Note("tank tracks", tank->gameObject(), {{"track", belt->gameObject()->name}, {"scroll", step}});
}
