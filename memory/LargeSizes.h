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

// A block is mapped, 2 MiB-aligned and advised for huge pages, from this size; a smaller one comes
// from the heap. One huge page is the least that advice can give; taking blocks from 512 KiB
// instead changed a 1k-line picture, a 1M-line picture and a 1M-line summary by less than the noise
// (bench/README.md).
inline constexpr std::size_t MappedBlockBytes = std::size_t(2) << 20;
