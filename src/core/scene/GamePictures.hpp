#pragma once
// The game's own pictures, drawn in code from shapes and the easy font's letters (the game ships no
// picture files): weapon icons ("icon_<weapon>"), loading screens ("loading_<place>"), the wanted
// stars ("wanted_stars", "wanted_stars_empty"), the sights ("reticle", "crosshair", "lock_on",
// "locked"), the tank's tread ("TankTrack") and the radar's ("QvxRadarDisc", "QvxDot",
// "QvxCompassStrip"). They go into the engine's texture library like every picture made at run
// time (the level's map, a downloaded ad), each drawn the first time something asks for its name,
// the same pixels every run.
#include "engine/render/Texture2D.hpp"

#include <memory>
#include <string>

namespace GamePictures {

// Hands the drawing to the texture library and gives the UI the sizes of the
// pictures drawn so far (the UI's sprite table empties with the runtime). Safe to call again.
void Install();
// Whether `name` is one of the pictures above.
bool Draws(const std::string& name);
// A fresh drawing of `name`, or null for a name that is not one of ours.
std::shared_ptr<engine::Texture2D> Draw(const std::string& name);

}  // namespace GamePictures
