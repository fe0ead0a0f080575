#pragma once

// Included by exactly one source file of a test program: replaces the program's operator new with
// one that throws std::bad_alloc wherever FailAllocation says so, so that a test can make any
// allocation fail.

#include <cstdlib>
#include <new>

// Asked before every allocation of the program, on any thread; null lets every allocation through.
inline bool (*FailAllocation)(std::size_t size) = nullptr;

void* operator new(std::size_t size)
{
    if (FailAllocation != nullptr && FailAllocation(size))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
