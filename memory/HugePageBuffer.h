#pragma once

#include "memory/LargeSizes.h"

#include <cstddef>

// A large block of memory that the kernel may back with 2 MiB pages. Every fresh 4 KiB page costs
// a page fault and a clearing; one 2 MiB page costs one fault for 512 times the memory, which on
// a load of millions of lines is most of the time spent. A large block is mapped, a block under
// SmallestMappedBytes comes from the heap; neither is cleared here: whatever is read into it is its
// first write.
class HugePageBuffer {
public:
    static constexpr std::size_t HugePageBytes = std::size_t(2) << 20;
    // A block from MappedBlockBytes (memory/LargeSizes.h) on is mapped, in whole huge pages where
    // they are offered; a smaller one comes from the heap, whose warm memory serves it without a
    // fault of its own.
    static constexpr std::size_t SmallestMappedBytes = MappedBlockBytes;

    enum class Pages {
        // 2 MiB-aligned and advised for huge pages when the block is at least SmallestMappedBytes and
        // the kernel offers huge pages; ordinary pages otherwise.
        HugeWhereOffered,
        // Ordinary pages always: the fallback, chosen by the helper where huge pages are not offered.
        Ordinary,
    };

    HugePageBuffer() noexcept = default;
    // Maps `bytes` of memory, contents unspecified. Throws std::bad_alloc when there is none.
    explicit HugePageBuffer(std::size_t bytes, Pages pages = Pages::HugeWhereOffered);
    ~HugePageBuffer();
    HugePageBuffer(HugePageBuffer&& other) noexcept;
    HugePageBuffer& operator=(HugePageBuffer&& other) noexcept;
    HugePageBuffer(const HugePageBuffer&) = delete;
    HugePageBuffer& operator=(const HugePageBuffer&) = delete;

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Whether the block was mapped 2 MiB-aligned and advised for huge pages.
    bool advisedHugePages() const { return m_huge; }

    // Grows or shrinks the block to `bytes`, keeping the contents up to the smaller size; the
    // block may move. Pages are moved by the kernel, never copied. Throws std::bad_alloc, leaving
    // the block as it was, when there is no memory.
    void resize(std::size_t bytes);

    // Whether the kernel offers transparent huge pages to a program that asks (the setting
    // "always" or "madvise"); read once.
    static bool hugePagesOffered();

private:
    void release() noexcept;

    void* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mappedBytes = 0;  // 0 for a block from the heap.
    bool m_huge = false;
    Pages m_pages = Pages::HugeWhereOffered;
};
