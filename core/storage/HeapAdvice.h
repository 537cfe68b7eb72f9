#pragma once

#include <cstdint>

// Reading a long subtitle file fills a hundred megabytes or more of fresh heap, and on many
// machines faulting it in 4 KiB pages costs more than the reading itself. These hints let the
// kernel back that heap with 2 MiB pages instead; where it cannot, nothing changes.

// Called once at program start: the heap then grows in steps of 64 MiB, which leaves whole
// 2 MiB pages to back. Only address space is reserved; memory is taken as it is used.
void growHeapInLargeSteps();

// Asks for huge pages on the heap as it grows, one reading at a time.
class HugePageAdvisor {
public:
    // Advises the heap grown since the last call, the whole heap at the first. Cheap; the reader
    // calls it as it goes.
    void adviseNewHeap();

private:
    std::uintptr_t m_advisedTop = 0;
};
