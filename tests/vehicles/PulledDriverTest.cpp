// A driver sent out of the car gets out even when one long frame carries its get-out animation
// past both of its marks at once.
#include "vehicles/VehicleTestSupport.hpp"

#include "engine/Report.hpp"
#include "population/AIContoller.hpp"
#include "population/AIDriveVehicle.hpp"
#include "vehicles/CarComponents.hpp"
#include "engine/animation/Animator.hpp"

namespace {

using engine::GameObject;

using PulledDriverTest = VehicleTest;

TEST_F(PulledDriverTest, AFrameHitchPastTheGetOutMarksStillLeavesTheDriverOutOfTheCar) {
    engine::Report::Clear();
    GameObject::Create("Population")->AddComponent<AIContoller>()->humansPrefabsStrings = {"CarDriver"};
    Ground();
    CarComponents* seat = SeatedTestCar({0, 0.1f, 0});
    GameObject* driver = seat->driverInstance.get();
    ASSERT_NE(driver, nullptr);
    seat->isCharacterOutFromPlayer = true;
    seat->driving = false;
    Seconds(0.7f);  // the wait before the get-out animation
    ASSERT_EQ(driver->transform()->parent(), seat->sitPoint.get());
    auto* seatOfDriver = driver->GetComponent<AIDriveVehicle>();
    engine::Animator* animator = driver->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    const float t = animator->GetCurrentAnimatorStateInfo(seatOfDriver->layerIndexOnAnimator).normalizedTime;
    ASSERT_LT(t, 0.4f);
    // One long frame carries the 1.5 s get-out from before its 40 % mark to 112 %, short of
    // its exit into the walk.
    const float hitch = (1.12f - t) * 1.5f;
    engine::Time::SetMaximumDeltaTime(10.f);
    engine::Time::SetTimeScale(hitch * 60.f);
    Frames(1);
    engine::Time::SetTimeScale(1.f);
    Frames(2);
    EXPECT_EQ(driver->transform()->parent(), nullptr) << "not left parented in the seat";
    EXPECT_EQ(Count("driver got out"), 1);
}

}  // namespace
