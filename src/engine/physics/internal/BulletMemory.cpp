/*
 * Supplies Bullet with zeroed, aligned memory from malloc, keeping malloc's own pointer just
 * before each block for the free function to find.
 */
#include "engine/physics/internal/BulletMemory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine::physics_internal {

void* BulletAlignedAlloc(size_t size, int alignment) {
    const auto align = static_cast<uintptr_t>(alignment);
    char* real = static_cast<char*>(std::malloc(size + sizeof(void*) + (align - 1)));
    if (!real) return nullptr;
    // Alignment must be a power of two. With 8-byte pointers, alignment 16 and real at 1000, (1000
    // + 8 + 15) & ~15 is 1008, which leaves just enough room for the pointer.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(real) + sizeof(void*) + (align - 1)) & ~(align - 1);
    char* block = reinterpret_cast<char*>(at);
    std::memcpy(block - sizeof(void*), &real, sizeof real);
    // Bullet's results depend on its blocks starting zeroed, as its default gives them.
    std::memset(block, 0, size);
    return block;
}

void BulletAlignedFree(void* block) {
    if (!block) return;
    void* real;
    std::memcpy(&real, static_cast<char*>(block) - sizeof(void*), sizeof real);
    std::free(real);
}

void UseBulletAllocator() { btAlignedAllocSetCustomAligned(&BulletAlignedAlloc, &BulletAlignedFree); }

}  // namespace engine::physics_internal
