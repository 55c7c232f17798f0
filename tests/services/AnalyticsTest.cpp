#include "core/CoreTestSupport.hpp"

#include "engine/GameObject.hpp"
#include "engine/Report.hpp"
#include "services/GameAnalyticsController.hpp"

using AnalyticsTest = CoreTest;

TEST_F(AnalyticsTest, LevelFailSendsTheThreeProgressionNames) {
    engine::Report::Clear();
    auto* analytics = engine::GameObject::Create("Analytics")->AddComponent<GameAnalyticsController>();
    analytics->LevelFailEvent(12, 0, 3);
    const engine::Json report = engine::Report::Build();
    ASSERT_EQ(report["events"].size(), 1u);
    const engine::Json& e = report["events"][0];
    EXPECT_EQ(e["what"], "progression sent");
    EXPECT_EQ(e["detail"]["status"], "Fail");
    EXPECT_EQ(e["detail"]["names"], (std::vector<std::string>{"ModeNo12", "EnvironmentNo0", "LevelNo3"}));
}
