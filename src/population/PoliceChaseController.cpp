/*
 * Keeps the wanted level: reported kills buy stars, while quiet time or an escape takes them away.
 * Each change passes through AddToStar or RemoveStar, which restart the waiting time, load the new
 * level's police caps and kill threshold, refresh the HUD and write a report. When the last star
 * falls, the killed counts are cleared, the radio is paused and the listed police are released.
 */
#include "population/PoliceChaseController.hpp"

#include "core/base/AmbrelDebugExtensions.hpp"
#include "core/base/UIObjectsContainer.hpp"
#include "engine/GameObject.hpp"
#include "engine/Json.hpp"
#include "engine/Report.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Image.hpp"
#include "population/AIAdvanceController.hpp"
#include "population/AIVehicle.hpp"
#include "vehicles/SongsController.hpp"

#include <algorithm>
#include <exception>

SKY_DEFINE_RECORD(StarsLevel) {
    r.Field("Name", &StarsLevel::Name);
    r.Field("assetPrefabs", &StarsLevel::assetPrefabs);
}

SKY_DEFINE_COMPONENT(PoliceChaseController) {
    using P = PoliceChaseController;
    Singleton<P>::ReflectSingleton(r);
    r.Field("maximumStars", &P::maximumStars);
    r.Field("currentStars", &P::currentStars);
    r.Field("totalKills", &P::totalKills);
    r.Field("sessionKills", &P::sessionKills);
    r.Field("waitTimeToRemoveStar", &P::waitTimeToRemoveStar);
    r.Field("policeVehiclesChasing", &P::policeVehiclesChasing);
    r.Field("policeMenChasing", &P::policeMenChasing);
    r.Field("policeVehiclesChasingKilled", &P::policeVehiclesChasingKilled);
    r.Field("policeMenChasingKilled", &P::policeMenChasingKilled);
    r.Field("policeVehiclesPrefabs", &P::policeVehiclesPrefabs);
    r.Field("policeMenPrefabs", &P::policeMenPrefabs);
    r.Method("PlayerAvadedFromPolice", &P::PlayerAvadedFromPolice);
    r.Method("OnKillCallBack", &P::OnKillCallBack);
    r.Method("AddToStar", &P::AddToStar);
    r.Method("RemoveStar", &P::RemoveStar);
    r.Method("CheckToRemoveStar", &P::CheckToRemoveStar);
}

void PoliceChaseController::Awake() {
    Singleton<PoliceChaseController>::Awake();
    // Loads the caps and threshold for the starting star count, which would otherwise wait for the
    // first change of level.
    UpdateMaxChaseValues();
}

void PoliceChaseController::NoteLevel(const char* what) {
    engine::Json detail = {{"stars", currentStars},
                           {"totalKills", totalKills},
                           {"sessionKills", sessionKills},
                           {"policeVehicles", policeVehiclesChasing},
                           {"policeMen", policeMenChasing}};
    // What the HUD shows of it: the share of the star row filled, while the row is on screen.
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    if (engine::Image* stars = ui ? ui->policeStarsFillerImage.get() : nullptr)
        detail["hudStars"] = stars->isActiveAndEnabled() ? stars->fillAmount * 5.f : 0.f;
    engine::Report::Note(what, detail);
}

void PoliceChaseController::UpdateMaxChaseValues() {
    // The test guards the table index; a star count outside 0 to 5 keeps the previous caps and
    // threshold.
    if (currentStars >= 0 && currentStars <= 5) {
        const LevelRow& row = kLevels[currentStars];
        maxPoliceVehiclesToChase = row.maxPoliceVehiclesToChase;
        maxPoliceMenToChase = row.maxPoliceMenToChase;
        nextKillCountToAddStar = row.nextKillCountToAddStar;
    }
    UpdateStarsImage();
}

// The row is drawn for five stars whatever maximumStars is, so three stars fill 0.6 of it.
void PoliceChaseController::UpdateStarsImage() {
    UIObjectsContainer* ui = UIObjectsContainer::Instance();
    if (engine::Image* stars = ui ? ui->policeStarsFillerImage.get() : nullptr)
        stars->fillAmount = static_cast<float>(currentStars) / 5.f;
}

void PoliceChaseController::AddToStar() {
    ++currentStars;
    // The stamp is renewed even when the count is already at its maximum, so each call puts off
    // the loss of a star.
    lastTimeStarsChanged = engine::Time::time();
    currentStars = std::min(currentStars, maximumStars);
    UpdateMaxChaseValues();
    NoteLevel("wanted level raised");
    if (currentStars > 0)
        if (SongsController* radio = SongsController::Instance()) radio->ResumeRadio();
}

void PoliceChaseController::RemoveStar() {
    // Taken before the count drops, so a call with no stars left does not release the police a
    // second time.
    const bool wasWanted = currentStars > 0;
    --currentStars;
    // Restarting the wait here makes stars fade one at a time through CheckToRemoveStar: three
    // stars need three full waits.
    lastTimeStarsChanged = engine::Time::time();
    if (currentStars <= 0) {
        currentStars = 0;
        // A fresh chase starts with fresh waves: a killed count left from a higher level would
        // otherwise block that kind of police at every lower cap.
        policeVehiclesChasingKilled = 0;
        policeMenChasingKilled = 0;
    }
    UpdateMaxChaseValues();
    NoteLevel("wanted level lowered");
    if (currentStars <= 0)
        if (SongsController* radio = SongsController::Instance()) radio->PauseRadio();
    // No stars, no chase: officers still shooting would hunt a player the HUD says nobody wants.
    if (wasWanted && currentStars <= 0) ReleasePolice();
}

// Changes behaviour only: both lists keep their entries, and those that are empty or lack the
// needed component are skipped and not counted.
void PoliceChaseController::ReleasePolice() {
    int cars = 0, officers = 0;
    for (auto& vehicle : policeVehiclesInstancedList) {
        AIVehicle* driver = vehicle ? vehicle->GetComponent<AIVehicle>() : nullptr;
        if (!driver) continue;
        driver->vehicleStatus = VehicleStatus::AI;
        driver->forwardSpeed = 1;
        ++cars;
    }
    for (auto& officer : policeMenInstancedList) {
        AIAdvanceController* brain = officer ? officer->GetComponent<AIAdvanceController>() : nullptr;
        if (!brain) continue;
        // The full give-up: default sight again, out of the attack slots, back to walking.
        brain->SetBehaviorToWandering();
        ++officers;
    }
    engine::Report::Note("police stood down", {{"vehicles", cars}, {"officers", officers}});
}

void PoliceChaseController::OnKillCallBack(int killsCount) {
    totalKills += killsCount;
    sessionKills += killsCount;
    lastKillTime = engine::Time::time();
    engine::Report::Note("kills reported", {{"kills", killsCount}, {"totalKills", totalKills}, {"stars", currentStars}});
    if (sessionKills < nextKillCountToAddStar) return;
    // One report can buy several stars. With thresholds of 3 and then 5, nine session kills spend
    // 3, leaving 6, then 5, leaving 1. At the maximum the remaining kills stay unspent.
    while (currentStars < maximumStars) {
        // Read before AddToStar, which replaces the threshold with the next level's; subtracting
        // afterwards would charge the wrong price.
        const int spent = nextKillCountToAddStar;
        AddToStar();
        sessionKills -= spent;
        if (sessionKills < nextKillCountToAddStar) break;
    }
}

void PoliceChaseController::CheckToRemoveStar() {
    const float now = engine::Time::time();
    // Both the last change and the last kill must be older than the wait. With a wait of 30 s, a
    // star gained at 100 s and a kill at 120 s, the star can fall only after 150 s, and one call
    // removes one star at most.
    if (currentStars > 0 && now > lastTimeStarsChanged + waitTimeToRemoveStar && now > lastKillTime + waitTimeToRemoveStar)
        RemoveStar();
}

// An exception is logged and goes no further, but stars already removed by then stay removed.
void PoliceChaseController::PlayerAvadedFromPolice() {
    try {
        // The last star's fall stands the police down; with no star left it is done here.
        if (currentStars > 0) {
            while (currentStars > 0) RemoveStar();
        } else {
            ReleasePolice();
        }
    } catch (const std::exception& e) {
        AmbrelDebugExtensions::LogError(e.what(), this);
    }
}

void PoliceChaseController::ValidatePoliceVehicleListData() {
    // Objects already marked for destruction are dropped along with empty references, so the
    // list's size does not include vehicles on their way out.
    std::erase_if(policeVehiclesInstancedList, [](const engine::Ref<engine::GameObject>& g) { return !g || g->IsDestroying(); });
}

void PoliceChaseController::ValidatePoliceMenListData() {
    std::erase_if(policeMenInstancedList, [](const engine::Ref<engine::GameObject>& g) { return !g || g->IsDestroying(); });
}

namespace {
const std::vector<engine::TemplateRef>& LevelPrefabs(const std::vector<StarsLevel>& levels, int stars) {
    // The result is a reference, so an out-of-range level needs an empty list that outlives the
    // call.
    static const std::vector<engine::TemplateRef> kNone;
    if (stars < 0 || static_cast<size_t>(stars) >= levels.size()) return kNone;
    // The star count is the index itself, so entry 0 belongs to a player with no stars.
    return levels[static_cast<size_t>(stars)].assetPrefabs;
}
}  // namespace

// The choice follows currentStars at the time of the call, so a reference kept across a change of
// level still shows the old level's templates.
const std::vector<engine::TemplateRef>& PoliceChaseController::currentLevelPoliceVehiclesPrefabs() const {
    return LevelPrefabs(policeVehiclesPrefabs, currentStars);
}

const std::vector<engine::TemplateRef>& PoliceChaseController::currentLevelPoliceMenPrefabs() const {
    return LevelPrefabs(policeMenPrefabs, currentStars);
}
