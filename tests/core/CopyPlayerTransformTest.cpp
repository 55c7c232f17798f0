#include "CoreTestSupport.hpp"

#include "core/base/PlayerCharacterScriptsContainer.hpp"
#include "core/scene/CopyPlayerTransform.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Time.hpp"
#include "engine/Transform.hpp"

#include <cmath>

namespace {

using CopyPlayerTransformTest = CoreTest;

engine::Quaternion YawOf(float degrees) { return glm::angleAxis(glm::radians(degrees), engine::Vector3(0, 1, 0)); }

// The heading of `from` after easing half way toward `to`, as seen along +z turned by it.
float HalfWay(float from, float to) {
    engine::GameObject* player = engine::GameObject::Create("Player");
    player->AddComponent<PlayerCharacterScriptsContainer>();
    player->transform()->SetRotation(YawOf(to));
    engine::GameObject* follower = engine::GameObject::Create("Follower");
    follower->transform()->SetRotation(YawOf(from));
    auto* copy = follower->AddComponent<CopyPlayerTransform>();
    copy->positionSpeed = 0;
    copy->rotationSpeed = 30.f;  // half way in one frame of 1/60 s
    engine::Runtime::Get().RunFrames(1);
    const engine::Vector3 ahead = follower->transform()->rotation() * engine::Vector3(0, 0, 1);
    engine::Destroy(player);
    engine::Destroy(follower);
    engine::Runtime::Get().RunFrames(1);
    return glm::degrees(std::atan2(ahead.x, ahead.z));
}

TEST_F(CopyPlayerTransformTest, RotationEasesTheShortWayRound) {
    const struct {
        float from, to, halfWay;
    } cases[] = {
        {350, 10, 0},     // across north: through 0, not back through 180
        {10, 350, 0},
        {170, 190, 180},  // across south
        {-90, 90, 0},     // half a turn either way: stays a plain blend
        {20, 60, 40},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " toward " + std::to_string(c.to));
        float got = HalfWay(c.from, c.to);
        float diff = std::fmod(std::fabs(got - c.halfWay), 360.f);
        EXPECT_LT(std::min(diff, 360.f - diff), 0.5f) << got;
    }
}

}  // namespace
