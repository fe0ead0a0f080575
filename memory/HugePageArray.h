#pragma once

#include "memory/HugePageBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// A growing array of plain values in a HugePageBuffer: what std::vector does for the program's
// large arrays, without clearing what it reserves and without copying when it grows (the kernel
// moves the pages). Elements are not initialised until written; pointers into the array are
// invalidated by any growth, as with a vector.
template<typename T>
class HugePageArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "the array moves its elements as bytes and never destroys them");

public:
    using value_type = T;

    HugePageArray() noexcept = default;
    explicit HugePageArray(HugePageBuffer::Pages pages) noexcept : m_pages(pages) { }
    HugePageArray(HugePageArray&& other) noexcept
        : m_buffer(std::move(other.m_buffer))
        , m_size(std::exchange(other.m_size, 0))
        , m_pages(other.m_pages)
    {
    }
    HugePageArray& operator=(HugePageArray&& other) noexcept
    {
        m_buffer = std::move(other.m_buffer);
        m_size = std::exchange(other.m_size, 0);
        m_pages = other.m_pages;
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_buffer.size() / sizeof(T); }
    T* data() { return static_cast<T*>(m_buffer.data()); }
    const T* data() const { return static_cast<const T*>(m_buffer.data()); }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }
    T& operator[](std::size_t index) { return data()[index]; }
    const T& operator[](std::size_t index) const { return data()[index]; }
    const T& back() const { return data()[m_size - 1]; }
    bool advisedHugePages() const { return m_buffer.advisedHugePages(); }

    // Makes room for `wanted` elements in all; after it, appending up to that many never fails.
    // Throws std::bad_alloc, changing nothing, when there is no memory.
    void reserve(std::size_t wanted)
    {
        if (wanted <= capacity())
            return;
        if (m_buffer.data() == nullptr)
            m_buffer = HugePageBuffer(wanted * sizeof(T), m_pages);
        else
            m_buffer.resize(wanted * sizeof(T));
    }

    void push_back(const T& value)
    {
        if (m_size == capacity())
            reserve(std::max<std::size_t>(2 * m_size, 64));
        data()[m_size++] = value;
    }

    // Appends `count` values, copied as bytes; `values` must not lie in this array.
    void append(const T* values, std::size_t count)
    {
        reserve(m_size + count);
        if (count != 0)
            std::memcpy(data() + m_size, values, count * sizeof(T));
        m_size += count;
    }

    // Keeps the first `count` elements; the memory stays reserved.
    void truncate(std::size_t count) { m_size = std::min(m_size, count); }

    // Hands back the memory beyond the elements held.
    void shrinkToFit() { m_buffer.resize(m_size * sizeof(T)); }

private:
    HugePageBuffer m_buffer;
    std::size_t m_size = 0;
    HugePageBuffer::Pages m_pages = HugePageBuffer::Pages::HugeWhereOffered;
};
