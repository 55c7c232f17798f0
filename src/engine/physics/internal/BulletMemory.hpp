#pragma once
// Bullet's aligned blocks, zeroed once. Bullet's own default takes its block from calloc and then
// clears it again; this one lays the block out the same way (the real start just before the
// aligned one, from malloc), so either free function releases either's blocks.
#include <cstddef>

namespace engine::physics_internal {

void* BulletAlignedAlloc(size_t size, int alignment);
void BulletAlignedFree(void* block);
// Hands the two to Bullet; safe at any time, blocks already handed out stay valid.
void UseBulletAllocator();

}  // namespace engine::physics_internal
