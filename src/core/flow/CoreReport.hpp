#pragma once
// Puts the game core's figures (coin balance, current level) and the running level's
// contents into the run report.
// Registered at start-up; refreshes them at the end of every frame.
namespace CoreReport {
// Writes the figures now (also called each frame by the registered hook).
void Refresh();
}
