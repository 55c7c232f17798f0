#pragma once
// The wanted level: 0 to 5 stars. Kills caused by the player raise it, a star falls after a
// minute without star changes and kills, switching the character clears it. The spawner
// places police of the current star level (its police section) up to the level's caps; the
// culling keeps the alive and killed counters.
#include "core/base/Singleton.hpp"

#include <string>
#include <vector>

// The police templates of one star level.
struct StarsLevel {
    SKY_RECORD(StarsLevel)
public:
    std::string Name;
    std::vector<engine::TemplateRef> assetPrefabs;
};

class PoliceChaseController : public Singleton<PoliceChaseController> {
    SKY_COMPONENT(PoliceChaseController, Singleton<PoliceChaseController>)
public:
    struct LevelRow {
        int maxPoliceVehiclesToChase, maxPoliceMenToChase, nextKillCountToAddStar;
    };
    // By star level 0 to 5.
    static constexpr LevelRow kLevels[6] = {{0, 0, 3}, {0, 2, 9}, {1, 3, 18}, {2, 4, 30}, {3, 5, 40}, {3, 5, 40}};

    int maximumStars = 5;
    int currentStars = 0;
    int totalKills = 0;
    // Kills not yet spent on a star.
    int sessionKills = 0;
    int nextKillCountToAddStar = 3;
    float waitTimeToRemoveStar = 60;
    float lastTimeStarsChanged = 0;
    float lastKillTime = 0;
    int maxPoliceVehiclesToChase = 0;
    int maxPoliceMenToChase = 0;
    int policeVehiclesChasing = 0;
    int policeMenChasing = 0;
    // Of the current wave, those killed.
    int policeVehiclesChasingKilled = 0;
    int policeMenChasingKilled = 0;
    std::vector<engine::Ref<engine::GameObject>> policeVehiclesInstancedList;
    std::vector<engine::Ref<engine::GameObject>> policeMenInstancedList;
    std::vector<StarsLevel> policeVehiclesPrefabs;
    std::vector<StarsLevel> policeMenPrefabs;

    // Kills caused by the player (the victim's kill count).
    void OnKillCallBack(int killsCount);
    void AddToStar();
    void RemoveStar();
    // One star off when both the last star change and the last kill lie a wait behind.
    void CheckToRemoveStar();
    // The caps and the next threshold of the current level, and the HUD's star fill.
    void UpdateMaxChaseValues();
    void UpdateStarsImage();
    // Removes every wanted star and sends the chase home as ordinary traffic and walkers.
    void PlayerAvadedFromPolice();
    // Chasing police cars become traffic and officers give up (the level reached 0 or the player got away).
    void ReleasePolice();
    // Destroyed entries out of the lists.
    void ValidatePoliceVehicleListData();
    void ValidatePoliceMenListData();
    // The templates of the current star level (empty when the scene has none for it).
    const std::vector<engine::TemplateRef>& currentLevelPoliceVehiclesPrefabs() const;
    const std::vector<engine::TemplateRef>& currentLevelPoliceMenPrefabs() const;

    void Awake() override;

private:
    void NoteLevel(const char* what);
};
