#include "core/CoreReport.hpp"

#include "core/Data_Container.hpp"
#include "core/PlayerPrefsHandler.hpp"
#include "engine/Report.hpp"
#include "engine/Runtime.hpp"
#include "engine/System.hpp"

namespace CoreReport {

void Refresh() {
    engine::Json& game = engine::Report::Game();
    // Only on change: the report section is rebuilt rarely.
    int coins = Data_Container::SavedCoins();
    int level = PlayerPrefsHandler::CurrentLevel();
    auto coinsIt = game.find("coins");
    if (coinsIt == game.end() || *coinsIt != coins) game["coins"] = coins;
    auto levelIt = game.find("level");
    if (levelIt == game.end() || *levelIt != level) game["level"] = level;
}

namespace {
class ReportSystem : public engine::System {
public:
    // After the store flush, so the figures are what the file holds.
    int Order() const override { return 1000; }
    void OnEndOfFrame() override { Refresh(); }
};

struct RegisterReportSystem {
    RegisterReportSystem() {
        static ReportSystem system;
        engine::Runtime::Get().AddSystem(&system);
    }
};
const RegisterReportSystem registerReportSystem;
}  // namespace

}  // namespace CoreReport
