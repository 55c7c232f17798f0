#pragma once
// What the platform says of the device: its memory, and how long the screen stays lit without
// a touch. A run may state the memory instead (--device-memory), so any device tier can be played.
namespace engine::Device {

// The machine's total memory in megabytes (the stated size when one is set); 0 when unknown.
int SystemMemorySize();
// The memory a run plays as, in megabytes; 0 forgets it and measures again.
void SetStatedMemorySize(int megabytes);
int StatedMemorySize();

// Seconds without input before the screen sleeps; kNeverSleep keeps it lit.
inline constexpr int kNeverSleep = -1;
int SleepTimeout();
void SetSleepTimeout(int seconds);

}  // namespace engine::Device
