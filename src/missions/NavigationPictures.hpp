#pragma once
// The radar's and compass strip's own pictures, drawn in code once per process (the game ships
// no picture files): "QvxRadarDisc" (a dark disc with range rings), "QvxCompassStrip" (ticks
// every 15 degrees and N, E, S, W over 360 degrees, wrapping) and "QvxDot" (a round marker).
namespace NavigationPictures {
void Ensure();
}
