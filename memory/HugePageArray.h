#pragma once

#include "memory/HugePageBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// The program's growable array of plain values, for the working lines' text and index as for the
// chart's points and labels: what std::vector does, in a HugePageBuffer, without clearing what it
// reserves and without copying when a large array grows (the kernel moves the pages). A small array
// lives on the heap and grows like a vector. Elements are not initialised until written; pointers
// into the array are invalidated by any growth, as with a vector.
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

    // Makes room for `count` more elements, growing geometrically, so that appending them cannot
    // fail: a type that grows several arrays together calls this on every one before it writes any.
    // Throws std::bad_alloc, changing nothing, when there is no memory.
    void reserveForAppending(std::size_t count)
    {
        if (count > capacity() - m_size)
            reserve(std::max({m_size + count, 2 * m_size, std::size_t(16)}));
    }

    // `value` may be one of this array's own elements: it is copied before the array grows and
    // moves it.
    void push_back(const T& value)
    {
        const T copy = value;
        reserveForAppending(1);
        data()[m_size++] = copy;
    }

    // Appends `count` values, copied as bytes; `values` must not lie in this array.
    void append(const T* values, std::size_t count)
    {
        reserveForAppending(count);
        if (count != 0)
            std::memcpy(data() + m_size, values, count * sizeof(T));
        m_size += count;
    }

    // Appends `count` elements left for the caller to write, and returns the first of them.
    T* appendUninitialised(std::size_t count)
    {
        reserveForAppending(count);
        T* const first = data() + m_size;
        m_size += count;
        return first;
    }

    // Keeps the first `count` elements; the memory stays reserved.
    void truncate(std::size_t count) { m_size = std::min(m_size, count); }

private:
    HugePageBuffer m_buffer;
    std::size_t m_size = 0;
    HugePageBuffer::Pages m_pages = HugePageBuffer::Pages::HugeWhereOffered;
};
