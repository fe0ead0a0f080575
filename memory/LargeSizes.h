#pragma once

#include <cstddef>

// The sizes from which a load takes its large-file path, named here once. Below them a statistics
// file of a few thousand lines takes the lean path: one thread, the heap's warm memory, no mapping,
// no look at the kernel's huge-page setting, so that its summary costs little beyond the reading.
//
// Contract: a size only chooses how the work is done, never its result. The load gives the same
// lines and figures byte for byte on either side of every size, and a caller may force the large
// path on a small input: LoadReducedFile()'s chunkBytes cuts any file into chunks read on as many
// threads as there are processors (the tests and the fuzzers do), and HugePageBuffer maps any
// block of at least MappedBlockBytes.

// A load starts a thread per processor, each with a chunk of at least this many bytes: below it a
// second thread's start, its own arrays and the join cost about what they save.
inline constexpr std::size_t ThreadedLoadChunkBytes = std::size_t(16) << 20;

// A block is mapped from this size, in whole 2 MiB pages where the kernel offers them; a smaller
// one comes from the heap. One huge page costs one fault and a clearing of 2 MiB; the same memory in
// 4 KiB pages costs a fault per page, which in a virtual machine is several microseconds: from
// about 256 KiB the huge page is cheaper. Its figures are in bench/README.md.
inline constexpr std::size_t MappedBlockBytes = std::size_t(256) << 10;

// The summary reads a file through one buffer of this many bytes a thread, used again for every
// window: a fresh page costs a fault and a clearing (in a virtual machine, the host's too), a page
// used again costs nothing, and a window this size stays in the core's first caches. A smaller one
// costs a read more often; its figures are in bench/README.md.
inline constexpr std::size_t SummaryWindowBytes = std::size_t(16) << 10;

