#pragma once
// The game settings data asset ("GameSettings"): time scale, frame rate, the counter flag and
// the music and effect volumes the audio player starts with; the game's store page and the sites
// the game may open links to.
#include "engine/Reflect.hpp"

#include <string>
#include <vector>

struct GameSettings {
    SKY_RECORD(GameSettings)
public:
    float timeScale = 1;
    int framerate = 60;
    bool showFPSCounter = false;
    float MusicVolume = 0.7f;
    float SFXVolume = 0.9f;
    // The store's details page of this game (the rate-us panel opens it).
    std::string storePageLink = "https://store.skyline-city.example/apps/details?id=city.skyline.game";
    // "scheme://host" of every site a link may open; anything else stays closed.
    std::vector<std::string> linkAllowList{"https://store.skyline-city.example"};

    // The record "GameSettings" of the game's assets; null when there is none.
    static const GameSettings* Load();
};
