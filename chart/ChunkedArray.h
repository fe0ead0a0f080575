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
    // Makes room for `count` elements written contiguously from the current end, and returns where
    // they start. A run never spans two chunks: when the current chunk cannot hold it, the run
    // starts at the next one and the rest of this one stays unused. Nothing changes until
    // commitRun(); throws std::bad_alloc, changing nothing, when there is no memory. count <= ChunkSize.
    std::size_t prepareRun(std::size_t count)
    {
        std::size_t start = m_size;
        const std::size_t used = m_size % ChunkSize;
        if (used != 0 && used + count > ChunkSize)
            start += ChunkSize - used;
        reserve(start + count);
        return start;
    }
    T* data(std::size_t index) { return &m_chunks[index / ChunkSize][index % ChunkSize]; }
    const T* data(std::size_t index) const { return &m_chunks[index / ChunkSize][index % ChunkSize]; }
    // Ends the array after the run that prepareRun() placed at `start`.
    void commitRun(std::size_t start, std::size_t count) { m_size = start + count; }

    // Makes room for `wanted` elements in all. Throws std::bad_alloc, changing nothing, when there
    // is no memory; after it, appending up to `wanted` elements never fails.
    void reserve(std::size_t wanted)
    {
        if (wanted <= m_capacity)
            return;
        if (m_capacity < ChunkSize)
            growFirstChunk(std::min(ChunkSize, std::max({wanted, 2 * m_capacity, std::size_t(64)})));
        while (m_capacity < wanted)
            addChunk();
    }

    void push_back(const T& value)
    {
        reserve(m_size + 1);
        *data(m_size) = value;
        ++m_size;
    }

private:
    template<typename Vector>
    static void roomForOneMore(Vector& vector)
    {
        if (vector.size() == vector.capacity())
            vector.reserve(2 * vector.size() + 1);
    }

    struct Unmap {
        void operator()(T* p) const { ::munmap(p, ChunkBytes); }
    };

    // The first chunk grows like a vector, so a small series stays small. Each step allocates
    // before it changes anything, so a failure leaves the array as it was.
    void growFirstChunk(std::size_t grown)
    {
        roomForOneMore(m_chunks);
        auto bigger = std::make_unique_for_overwrite<T[]>(grown);
        std::copy(m_first.get(), m_first.get() + std::min(m_size, m_capacity), bigger.get());
        m_first = std::move(bigger);
        if (m_chunks.empty())
            m_chunks.push_back(nullptr);
        m_chunks[0] = m_first.get();
        m_capacity = grown;
    }

    void addChunk()
    {
        roomForOneMore(m_more);
        roomForOneMore(m_chunks);
        // Populated at once: one call maps the whole chunk instead of a fault per page.
        void* memory =
            ::mmap(nullptr, ChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        m_more.emplace_back(static_cast<T*>(memory));
        m_chunks.push_back(m_more.back().get());
        m_capacity += ChunkSize;
    }

    std::unique_ptr<T[]> m_first;
    std::vector<std::unique_ptr<T, Unmap>> m_more;
    std::vector<T*> m_chunks;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
