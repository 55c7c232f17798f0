#pragma once
// The game settings data asset ("GameSettings"): time scale, frame rate, the counter flag and
// the music and effect volumes the audio player starts with.
#include "engine/Reflect.hpp"

struct GameSettings {
    SKY_RECORD(GameSettings)
public:
    float timeScale = 1;
    int framerate = 60;
    bool showFPSCounter = false;
    float MusicVolume = 0.7f;
    float SFXVolume = 0.9f;

    // The record "GameSettings" of the game's assets; null when there is none.
    static const GameSettings* Load();
};
