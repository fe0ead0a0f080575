#include "app/ProcessTuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

void PrepareBatchHeap()
{
    constexpr int HeapBlocksUpTo = 32 << 20;
    constexpr int HeapStep = 16 << 20;
    constexpr std::uintptr_t HugePageBytes = std::uintptr_t(2) << 20;
    // One heap for every thread, so that the huge pages below serve them all; blocks that would
    // each have had fresh pages mapped for them come from it; it grows in large steps and is never
    // given back, as the run is short.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, HeapBlocksUpTo);
    mallopt(M_TRIM_THRESHOLD, 2 * HeapStep);
    mallopt(M_TOP_PAD, HeapStep);
    void* const start = sbrk(0);
    // A block larger than the heap's free top makes it grow by the step now.
    std::free(std::malloc(HugePageBytes));
    void* const end = sbrk(0);
    if (start == reinterpret_cast<void*>(-1) || end == reinterpret_cast<void*>(-1))
        return;
    const auto before = reinterpret_cast<std::uintptr_t>(start);
    const auto after = reinterpret_cast<std::uintptr_t>(end);
    const std::uintptr_t from = (before + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    const std::uintptr_t to = after / HugePageBytes * HugePageBytes;
    // Advice only: where the kernel declines it, the heap keeps its ordinary pages.
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

int EndBatchRun(int status)
{
#if !defined(__SANITIZE_ADDRESS__)
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}
