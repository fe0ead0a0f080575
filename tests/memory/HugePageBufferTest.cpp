/*
 * Tests HugePageBuffer, a resizable block that asks for transparent huge pages when it is big
 * enough and the kernel offers them, and HugePageArray, a growable array of values held in such a
 * block. The buffer tests check size, 2 MiB alignment, advice, contents kept across resize and
 * handover on move, writing page by page with fillPages and reading back with expectPages. The
 * array tests push and append values and check that each survives growth, once asking for huge
 * pages where offered and once forcing ordinary pages.
 */
#include "memory/HugePageArray.h"
#include "memory/HugePageBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

std::uintptr_t addressOf(const HugePageBuffer& buffer)
{
    return reinterpret_cast<std::uintptr_t>(buffer.data());
}

// Writes a byte every 4 KiB page, so every page of the buffer is really handed out.
void fillPages(HugePageBuffer& buffer, unsigned char seed)
{
    auto* bytes = static_cast<unsigned char*>(buffer.data());
    for (std::size_t at = 0; at < buffer.size(); at += 4096)
        bytes[at] = static_cast<unsigned char>(seed + at / 4096);
    // Also touches the last byte, which the 4096 stride misses when the size is not a multiple of
    // it, as with 5 MiB + 3.
    bytes[buffer.size() - 1] = seed;
}

// Reads only page-start bytes below `size`, so a buffer resized since can be checked against the
// size it was filled at; the last byte is not checked.
void expectPages(const HugePageBuffer& buffer, std::size_t size, unsigned char seed)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer.data());
    for (std::size_t at = 0; at + 1 < size; at += 4096)
        ASSERT_EQ(bytes[at], static_cast<unsigned char>(seed + at / 4096)) << "at " << at;
}

TEST(HugePageBuffer, ALargeBufferStartsOnA2MiBBoundaryAndIsAdvised)
{
    // Alignment and advice are only expected where the kernel offers huge pages; elsewhere the
    // test is skipped rather than failed.
    if (!HugePageBuffer::hugePagesOffered())
        GTEST_SKIP() << "this kernel offers no transparent huge pages";
    HugePageBuffer buffer(5 * MiB + 3);
    EXPECT_EQ(buffer.size(), 5 * MiB + 3);
    EXPECT_TRUE(buffer.advisedHugePages());
    // A start on a 2 MiB boundary lets each whole 2 MiB stretch of the block be backed by one huge
    // page.
    EXPECT_EQ(addressOf(buffer) % (2 * MiB), 0u);
    fillPages(buffer, 7);
    expectPages(buffer, buffer.size(), 7);

    // Grown, it moves to another 2 MiB boundary and keeps what it held.
    buffer.resize(33 * MiB);
    EXPECT_TRUE(buffer.advisedHugePages());
    EXPECT_EQ(addressOf(buffer) % (2 * MiB), 0u);
    expectPages(buffer, 5 * MiB, 7);
}

TEST(HugePageBuffer, TheFallbackToOrdinaryPagesHoldsAndGrowsTheSame)
{
    HugePageBuffer buffer(5 * MiB + 3, HugePageBuffer::Pages::Ordinary);
    EXPECT_EQ(buffer.size(), 5 * MiB + 3);
    EXPECT_FALSE(buffer.advisedHugePages());
    fillPages(buffer, 11);

    buffer.resize(33 * MiB);
    EXPECT_FALSE(buffer.advisedHugePages());
    EXPECT_EQ(buffer.size(), 33 * MiB);
    expectPages(buffer, 5 * MiB, 11);
    fillPages(buffer, 13);

    // Shrinking keeps the first MiB; resizing to zero afterwards leaves no memory at all, so
    // data() is null.
    buffer.resize(MiB);
    expectPages(buffer, MiB, 13);
    buffer.resize(0);
    EXPECT_EQ(buffer.data(), nullptr);
}

TEST(HugePageBuffer, ABufferUnderTheMappedSizeUsesOrdinaryPages)
{
    // A huge page would clear 2 MiB for a few bytes.
    HugePageBuffer buffer(100);
    ASSERT_NE(buffer.data(), nullptr);
    EXPECT_FALSE(buffer.advisedHugePages());
    std::memset(buffer.data(), 'x', buffer.size());
    EXPECT_EQ(HugePageBuffer(0).data(), nullptr);
    // One byte below the mapped size still gets no advice, whatever the kernel offers.
    EXPECT_FALSE(HugePageBuffer(HugePageBuffer::SmallestMappedBytes - 1).advisedHugePages());
    // From the mapped size on, a block has a whole huge page where they are offered.
    EXPECT_EQ(HugePageBuffer(HugePageBuffer::SmallestMappedBytes).advisedHugePages(), HugePageBuffer::hugePagesOffered());
}

TEST(HugePageBuffer, AMovedBufferHandsItsMemoryOver)
{
    HugePageBuffer first(3 * MiB);
    void* const memory = first.data();
    HugePageBuffer second(std::move(first));
    EXPECT_EQ(second.data(), memory);
    EXPECT_EQ(second.size(), 3 * MiB);
    EXPECT_EQ(first.data(), nullptr);  // Emptied by the move.
    first = std::move(second);
    EXPECT_EQ(first.data(), memory);
    // Move assignment empties its source just as move construction does.
    EXPECT_EQ(second.size(), 0u);
}

TEST(HugePageArray, GrowsFromNothingToMillionsKeepingEveryValue)
{
    // The same pushes run once asking for huge pages and once forcing ordinary pages; advice is
    // expected only in the first, and only where the kernel offers them.
    for (const auto pages : {HugePageBuffer::Pages::HugeWhereOffered, HugePageBuffer::Pages::Ordinary}) {
        HugePageArray<std::uint64_t> values(pages);
        for (std::uint64_t i = 0; i < 1'000'000; ++i)
            values.push_back(i * 3);
        ASSERT_EQ(values.size(), 1'000'000u);
        EXPECT_EQ(values.advisedHugePages(), pages != HugePageBuffer::Pages::Ordinary && HugePageBuffer::hugePagesOffered());
        // Checks every 997th value, a sample spread across the whole million rather than every
        // one.
        for (std::uint64_t i = 0; i < values.size(); i += 997)
            ASSERT_EQ(values[i], i * 3) << i;
        EXPECT_EQ(values.back(), 999'999u * 3);
        values.truncate(5);
        EXPECT_EQ(values.size(), 5u);
        // After truncate(5) the last value is the one pushed at index 4: 4 * 3 = 12.
        EXPECT_EQ(values.back(), 12u);
    }
}

TEST(HugePageArray, AppendsAWholeRunOfValuesAfterThoseHeld)
{
    HugePageArray<std::uint32_t> values;
    values.push_back(7);
    const std::uint32_t run[] = {1, 2, 3};
    values.append(run, 3);
    // An empty run appends nothing, leaving the four values.
    values.append(run, 0);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ((std::vector<std::uint32_t>(values.begin(), values.end())), (std::vector<std::uint32_t>{7, 1, 2, 3}));
}

TEST(HugePageArray, AppendsOneOfItsOwnValuesWhenFull)
{
    // Full, the array must grow before it appends, which moves the value being appended: on the
    // heap, as a small array lives, the old block is freed by then.
    HugePageArray<std::uint64_t> values;
    // Pushes until size equals capacity; the size() == 0 test keeps the loop going when capacity
    // starts at zero, so at least one value goes in.
    while (values.size() == 0 || values.size() < values.capacity())
        values.push_back(values.size() * 3);
    const std::size_t full = values.size();
    // values[1] refers into the full block that the grow moves away, so this push only yields 1 *
    // 3 = 3 if the value is taken before the old block goes.
    values.push_back(values[1]);
    ASSERT_EQ(values.size(), full + 1);
    EXPECT_EQ(values.back(), 3u);
    // The last value from before the grow still reads (full - 1) * 3, so the grow kept the old
    // contents.
    EXPECT_EQ(values[full - 1], (full - 1) * 3);
}

}  // namespace
