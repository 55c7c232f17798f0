#pragma once
// The city runs of the population: a scripted run played by a player's own means (no step calls
// into the game) at the top device tier, and its report's events by name.
#include "SkylineRun.hpp"

#include <fstream>
#include <string>
#include <vector>

namespace cityrun {

inline std::vector<engine::Json> Events(const engine::Json& r, const std::string& what) {
    std::vector<engine::Json> out;
    for (const auto& e : r["events"])
        if (e["what"] == what) out.push_back(e);
    return out;
}

class CityRunTest : public SkylineRunTest {
protected:
    // Runs `script` for `seconds` at the 12 GB tier on `seed` and reads back a clean report.
    engine::Json PlayClean(const std::string& script, int seed, int seconds) {
        {
            std::ifstream in(script);
            const engine::Json steps = engine::Json::parse(in);
            for (const auto& step : steps["steps"]) EXPECT_FALSE(step.contains("call")) << step.dump();
        }
        const int status = Run("--scene GamePlay --device-memory 12288 --seed " + std::to_string(seed) + " --seconds " +
                               std::to_string(seconds) + " --script " + script + " --report " + (dir / "r.json").string());
        EXPECT_EQ(status, 0) << Output();
        if (status != 0) return engine::Json::object();
        engine::Json r = ReadJson("r.json");
        EXPECT_EQ(r["errors"], 0);
        EXPECT_EQ(r["warnings"], 0);
        EXPECT_EQ(r["scriptFailedSteps"], 0);
        return r;
    }
};

}  // namespace cityrun
