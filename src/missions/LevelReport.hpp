#pragma once
// Puts what the running level holds into the run report ("levelContents"): blocks, buildings,
// lane nodes, junctions, walkway nodes and parking spots. Counted once per level, at the end
// of the frame it appears in (the core's report hook calls Refresh).
namespace LevelReport {
// Counts the running level now when it is not yet counted.
void Refresh();
// The next Refresh counts again (the runtime was torn down).
void Forget();
}
