// Bullet's blocks from the game's allocator: zeroed, aligned, and released by either free function.
#include "engine/physics/internal/BulletMemory.hpp"

#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btAlignedObjectArray.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace engine::physics_internal;

namespace {

struct Case {
    size_t size;
    int alignment;
};
const Case kCases[] = {{0, 16},  {1, 16},   {7, 16},    {8, 16},   {15, 16},      {16, 16}, {17, 16},
                       {40, 4},  {40, 8},   {48, 32},   {100, 64}, {4096, 16},    {4096, 128},
                       {1, 128}, {333, 16}, {65536, 16}, {1 << 20, 16}, {(1 << 20) + 3, 64}};

bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

bool Aligned(const void* p, int alignment) { return reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(alignment) == 0; }

}  // namespace

// A block comes zeroed even when the memory under it was written before (the same sizes freed
// and asked for again), aligned as asked.
TEST(BulletMemory, BlocksComeZeroedAndAlignedOverUsedMemory) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", alignment " << c.alignment);
        // Dirty a few blocks of the size, free them, and take the same size again.
        std::vector<void*> dirty;
        for (int i = 0; i < 4; ++i) {
            void* p = BulletAlignedAlloc(c.size, c.alignment);
            ASSERT_NE(p, nullptr);
            std::memset(p, 0xAB, c.size);
            dirty.push_back(p);
        }
        for (void* p : dirty) BulletAlignedFree(p);
        for (int i = 0; i < 4; ++i) {
            void* p = BulletAlignedAlloc(c.size, c.alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(Aligned(p, c.alignment));
            EXPECT_TRUE(AllZero(p, c.size));
            std::memset(p, 0xCD, c.size);  // the whole block is ours to write
            dirty[i] = p;
        }
        for (void* p : dirty) BulletAlignedFree(p);
    }
    BulletAlignedFree(nullptr);
}

// Blocks handed out before the switch are freed after it and the other way round: Bullet's own
// pair gives and takes what ours does.
TEST(BulletMemory, EitherFreeReleasesEithersBlocks) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", alignment " << c.alignment);
        btAlignedAllocSetCustomAligned(nullptr, nullptr);  // Bullet's default
        void* theirs = btAlignedAlloc(c.size, c.alignment);
        ASSERT_NE(theirs, nullptr);
        std::memset(theirs, 0x5A, c.size);
        UseBulletAllocator();
        void* ours = btAlignedAlloc(c.size, c.alignment);
        ASSERT_NE(ours, nullptr);
        EXPECT_TRUE(Aligned(ours, c.alignment));
        EXPECT_TRUE(AllZero(ours, c.size));
        std::memset(ours, 0x5A, c.size);
        btAlignedFree(theirs);  // the default's block through ours
        btAlignedAllocSetCustomAligned(nullptr, nullptr);
        btAlignedFree(ours);  // ours through the default
        UseBulletAllocator();
    }
    // Bullet's containers on top, growing and shrinking through the pair.
    btAlignedObjectArray<int> list;
    for (int i = 0; i < 10000; ++i) list.push_back(i);
    long long sum = 0;
    for (int i = 0; i < list.size(); ++i) sum += list[i];
    EXPECT_EQ(sum, 10000LL * 9999 / 2);
    list.clear();
}
