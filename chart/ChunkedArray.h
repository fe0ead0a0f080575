#pragma once

#include "memory/HugePageBuffer.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Makes room for one more element in `vector`, growing it geometrically, so that the push_back
// that follows cannot fail. Throws std::bad_alloc, changing nothing, when there is no memory.
template<typename Vector>
void MakeRoomForOneMore(Vector& vector)
{
    if (vector.size() == vector.capacity())
        vector.reserve(2 * vector.size() + 1);
}

// An append-only array that never moves what it holds: the first 2 MiB grow like a vector, then
// further 2 MiB chunks are added, each one huge page where the kernel offers them (HugePageBuffer).
// Growing to millions of elements therefore copies nothing and takes one page fault per 2 MiB
// rather than one per 4 KiB, so the ten-millionth append costs close to what the thousandth does.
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
    // The first chunk grows like a vector, so a small series stays small. Each step allocates
    // before it changes anything, so a failure leaves the array as it was.
    void growFirstChunk(std::size_t grown)
    {
        MakeRoomForOneMore(m_chunks);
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
        MakeRoomForOneMore(m_more);
        MakeRoomForOneMore(m_chunks);
        HugePageBuffer chunk(ChunkBytes);
        m_chunks.push_back(static_cast<T*>(chunk.data()));
        m_more.push_back(std::move(chunk));
        m_capacity += ChunkSize;
    }

    std::unique_ptr<T[]> m_first;
    std::vector<HugePageBuffer> m_more;
    std::vector<T*> m_chunks;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
