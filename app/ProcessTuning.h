#pragma once

// The command's process-level tunings, each kept because alternating runs of the whole command
// showed a gain beyond the noise (bench/README.md has the figures and the command that gives them).
// Their contract, in one place:
//
// - PrepareBatchHeap() assumes glibc's malloc: mallopt(M_ARENA_MAX, M_MMAP_THRESHOLD,
//   M_TRIM_THRESHOLD, M_TOP_PAD), a heap that grows by sbrk() and never shrinks below what it was
//   given, and a kernel that takes MADV_HUGEPAGE as advice. Where an option is unknown, sbrk() fails
//   or the advice is declined, the heap is glibc's ordinary one: slower by a fault per fresh page,
//   never wrong. It is called first, before any thread starts, and only for a picture, a run that
//   ends as soon as its output is out.
// - EndBatchRun() ends the process with _Exit() once the output is flushed: it assumes nothing of
//   Qt's teardown is needed for the output (no file is left open for writing by Qt; ours are
//   closed and synced by then), so the kernel takes the memory, mappings and libraries back at
//   once. Under the address sanitizer it returns instead, so that leaks are still looked for.

// Sets the C heap up for a short run: one heap for every thread, blocks of up to 32 MiB from it,
// grown in steps of 16 MiB and backed by huge pages where the kernel offers them.
void PrepareBatchHeap();

// Ends a run without a window with `status` once standard output and error are flushed; returns
// `status` in builds with the address sanitizer.
int EndBatchRun(int status);
