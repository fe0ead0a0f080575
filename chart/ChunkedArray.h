#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

// An append-only array that never moves what it holds: the first 2 MiB grow like a vector, then
// further 2 MiB chunks are added, each mapped and populated in one call. Growing to millions of
// elements therefore copies nothing and takes one system call per 2 MiB rather than a page fault
// per 4 KiB, so the ten-millionth append costs close to what the thousandth does.
template<typename T>
class ChunkedArray {
public:
    static constexpr std::size_t ChunkBytes = std::size_t(2) << 20;
    static constexpr std::size_t ChunkSize = ChunkBytes / sizeof(T);
    static_assert((ChunkSize & (ChunkSize - 1)) == 0, "chunk size must be a power of two");

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T& operator[](std::size_t index) const { return m_chunks[index / ChunkSize][index % ChunkSize]; }
    const T& back() const { return (*this)[m_size - 1]; }
    // Where `count` elements can be written contiguously, starting at the current end; the caller
    // then calls commit(count). A run never spans two chunks: when the current chunk cannot hold
    // it, its rest is skipped. count <= ChunkSize.
    std::size_t reserveRun(std::size_t count)
    {
        const std::size_t used = m_size % ChunkSize;
        if (used != 0 && used + count > ChunkSize)
            m_size += ChunkSize - used;
        ensure(m_size + count);
        return m_size;
    }
    T* data(std::size_t index) { return &m_chunks[index / ChunkSize][index % ChunkSize]; }
    const T* data(std::size_t index) const { return &m_chunks[index / ChunkSize][index % ChunkSize]; }
    void commit(std::size_t count) { m_size += count; }

    void push_back(const T& value)
    {
        ensure(m_size + 1);
        *data(m_size) = value;
        ++m_size;
    }

private:
    struct Unmap {
        void operator()(T* p) const { ::munmap(p, ChunkBytes); }
    };

    // Makes room for `wanted` elements.
    void ensure(std::size_t wanted)
    {
        if (wanted <= m_capacity)
            return;
        if (m_capacity < ChunkSize) {
            // The first chunk grows like a vector, so a small series stays small.
            const std::size_t grown = std::min(ChunkSize, std::max({wanted, 2 * m_capacity, std::size_t(64)}));
            auto bigger = std::make_unique_for_overwrite<T[]>(grown);
            std::copy(m_first.get(), m_first.get() + std::min(m_size, m_capacity), bigger.get());
            m_first = std::move(bigger);
            if (m_chunks.empty())
                m_chunks.push_back(nullptr);
            m_chunks[0] = m_first.get();
            m_capacity = grown;
        }
        while (m_capacity < wanted) {
            // Populated at once: one call maps the whole chunk instead of a fault per page.
            void* memory = ::mmap(nullptr, ChunkBytes, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (memory == MAP_FAILED)
                throw std::bad_alloc();
            m_more.emplace_back(static_cast<T*>(memory));
            m_chunks.push_back(m_more.back().get());
            m_capacity += ChunkSize;
        }
    }

    std::unique_ptr<T[]> m_first;
    std::vector<std::unique_ptr<T, Unmap>> m_more;
    std::vector<T*> m_chunks;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
