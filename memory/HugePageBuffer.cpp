#include "memory/HugePageBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t roundUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

std::size_t pageBytes()
{
    static const std::size_t bytes = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return bytes;
}

bool wantsHugePages(HugePageBuffer::Pages pages, std::size_t bytes)
{
    return pages == HugePageBuffer::Pages::HugeWhereOffered && bytes >= HugePageBuffer::SmallestMappedBytes
        && HugePageBuffer::hugePagesOffered();
}

void* mapOrdinary(std::size_t mappedBytes)
{
    void* memory = ::mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    return memory;
}

// Reserves `mappedBytes` (a multiple of 2 MiB) of address space starting on a 2 MiB boundary, so
// that every 2 MiB of it can be one huge page. The surplus of the over-sized reservation is handed
// back at once.
void* mapAligned(std::size_t mappedBytes, int protection)
{
    const std::size_t slack = HugePageBuffer::HugePageBytes - pageBytes();
    void* reserved = ::mmap(nullptr, mappedBytes + slack, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = roundUp(start, HugePageBuffer::HugePageBytes);
    if (aligned > start)
        ::munmap(reserved, aligned - start);
    if (const std::size_t tail = start + mappedBytes + slack - (aligned + mappedBytes))
        ::munmap(reinterpret_cast<void*>(aligned + mappedBytes), tail);
    return reinterpret_cast<void*>(aligned);
}

// A kernel without transparent huge pages refuses the advice; the memory then stays in ordinary
// pages, which is all the fallback needs.
bool adviseHugePages(void* memory, std::size_t mappedBytes)
{
#ifdef MADV_HUGEPAGE
    return ::madvise(memory, mappedBytes, MADV_HUGEPAGE) == 0;
#else
    (void)memory;
    (void)mappedBytes;
    return false;
#endif
}

}  // namespace

bool HugePageBuffer::hugePagesOffered()
{
    static const bool offered = [] {
        // The setting reads like "always [madvise] never", the chosen one in brackets. Read with the
        // system calls alone: a stream would set up the C++ locales for this one line.
        const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char setting[128];
        const ssize_t got = ::read(fd, setting, sizeof setting - 1);
        ::close(fd);
        const std::string_view text(setting, got > 0 ? static_cast<std::size_t>(got) : 0);
        return text.find("[always]") != std::string_view::npos || text.find("[madvise]") != std::string_view::npos;
    }();
    return offered;
}

HugePageBuffer::HugePageBuffer(std::size_t bytes, Pages pages)
    : m_pages(pages)
{
    if (bytes == 0)
        return;
    if (bytes < SmallestMappedBytes) {
        // A small block comes from the heap, which has warm memory to give: mapping fresh pages
        // would cost more than the block is used for.
        m_data = ::operator new(bytes);
        m_size = bytes;
        return;
    }
    if (wantsHugePages(pages, bytes)) {
        const std::size_t mapped = roundUp(bytes, HugePageBytes);
        void* memory = mapAligned(mapped, PROT_READ | PROT_WRITE);
        m_huge = adviseHugePages(memory, mapped);
        m_data = memory;
        m_mappedBytes = mapped;
    } else {
        const std::size_t mapped = roundUp(bytes, pageBytes());
        m_data = mapOrdinary(mapped);
        m_mappedBytes = mapped;
    }
    m_size = bytes;
}

HugePageBuffer::~HugePageBuffer()
{
    release();
}

HugePageBuffer::HugePageBuffer(HugePageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mappedBytes(std::exchange(other.m_mappedBytes, 0))
    , m_huge(std::exchange(other.m_huge, false))
    , m_pages(other.m_pages)
{
}

HugePageBuffer& HugePageBuffer::operator=(HugePageBuffer&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mappedBytes = std::exchange(other.m_mappedBytes, 0);
        m_huge = std::exchange(other.m_huge, false);
        m_pages = other.m_pages;
    }
    return *this;
}

void HugePageBuffer::release() noexcept
{
    if (m_data && m_mappedBytes == 0)
        ::operator delete(m_data);
    else if (m_data)
        ::munmap(m_data, m_mappedBytes);
    m_data = nullptr;
    m_size = 0;
    m_mappedBytes = 0;
    m_huge = false;
}

void HugePageBuffer::resize(std::size_t bytes)
{
    if (bytes == 0) {
        release();
        return;
    }
    if (!m_data || m_mappedBytes == 0 || bytes < SmallestMappedBytes) {
        // From or to the heap: the block is small on one side, so copying it costs little.
        HugePageBuffer other(bytes, m_pages);
        if (m_data)
            std::memcpy(other.m_data, m_data, std::min(m_size, bytes));
        *this = std::move(other);
        return;
    }
    const bool huge = wantsHugePages(m_pages, bytes);
    const std::size_t mapped = roundUp(bytes, huge ? HugePageBytes : pageBytes());
    if (mapped == m_mappedBytes && huge == m_huge) {
        m_size = bytes;
        return;
    }
#ifdef MREMAP_FIXED
    // The pages move to a new place reserved for them, on a 2 MiB boundary when they are to be
    // huge; the kernel moves their page tables instead of copying them.
    void* target = huge ? mapAligned(mapped, PROT_NONE) : ::mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (target == MAP_FAILED)
        throw std::bad_alloc();
    void* moved = ::mremap(m_data, m_mappedBytes, mapped, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
        ::munmap(target, mapped);
        throw std::bad_alloc();
    }
#else
    void* moved = huge ? mapAligned(mapped, PROT_READ | PROT_WRITE) : mapOrdinary(mapped);
    std::memcpy(moved, m_data, std::min(m_size, bytes));
    ::munmap(m_data, m_mappedBytes);
#endif
    m_data = moved;
    m_mappedBytes = mapped;
    m_size = bytes;
    m_huge = huge && adviseHugePages(moved, mapped);
}
