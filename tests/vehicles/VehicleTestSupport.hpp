#pragma once
// Vehicle tests on the shipped vehicle templates: a clean runtime, a real preference file,
// a flat static ground and the game's layer table.
#include "core/CoreTestSupport.hpp"

#include "engine/Assets.hpp"
#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "vehicles/CarComponents.hpp"

class VehicleTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::Assets::SetRoot(std::string(SKYLINE_FIXTURES_DIR "/../../assets"));
    }
    // A flat static ground, its top at y = 0.
    engine::GameObject* Ground(float size = 600.f) {
        engine::GameObject* ground = engine::GameObject::Create("Ground");
        auto* box = ground->AddComponent<engine::BoxCollider>();
        box->size = {size, 1, size};
        box->center = {0, -0.5f, 0};
        return ground;
    }
    static engine::GameObject* Spawn(const std::string& name, const engine::Vector3& at, float yaw = 0) {
        return engine::Assets::Instantiate(name, at, engine::Euler(0, yaw, 0));
    }
    // The parked test car with its driver seated, half a second after it appears.
    static CarComponents* SeatedTestCar(const engine::Vector3& at) {
        engine::GameObject* car = Spawn("TestCar", at);
        Seconds(0.5f);
        auto* seat = car->GetComponent<CarComponents>();
        EXPECT_NE(seat->driverInstance.get(), nullptr) << "seated on start";
        return seat;
    }
    // How many events of that kind the run report holds so far.
    static int Count(const std::string& what) {
        const engine::Json report = engine::Report::Build();  // kept: the loop reads into it
        int n = 0;
        for (const auto& e : report["events"])
            if (e["what"] == what) ++n;
        return n;
    }
    // Runs whole frames for that many seconds of game time (60 frames a second).
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
};
