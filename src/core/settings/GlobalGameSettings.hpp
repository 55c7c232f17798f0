#pragma once
// Records of the close-combat framework that some assets are built on: the level list entry
// and the global game settings (the chosen player template, the level list, the current level).
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

struct LevelData {
    SKY_RECORD(LevelData)
public:
    std::string levelTitle;
    std::string levelSprite;  // picture by name
    std::string sceneToLoad;
    int levelId = 0;
};

struct GlobalGameSettings {
    static inline engine::TemplateRef Player1Prefab;
    static inline std::vector<::LevelData> LevelData;
    static inline int currentLevelId = 0;
};
