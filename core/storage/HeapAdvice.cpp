/*
 * Tunes glibc's heap on Linux so that it grows in big steps and its new part is offered for huge
 * pages; elsewhere both calls do nothing.
 */
#include "core/storage/HeapAdvice.h"

#include <cstdint>
#include <utility>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::uintptr_t kHugePage = 2u << 20;

} // namespace

void growHeapInLargeSteps() {
    ::mallopt(M_TOP_PAD, 64 << 20);
}

void HugePageAdvisor::adviseNewHeap() {
    const auto top = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    std::uintptr_t from = std::exchange(m_advisedTop, top);
    if (from == 0)
        from = top - ::mallinfo2().arena; // the start of the heap
    // madvise needs an aligned start. Rounding up may pass `top`, hence the check below.
    from = (from + kHugePage - 1) & ~(kHugePage - 1);
    if (top > from)
        ::madvise(reinterpret_cast<void*>(from), top - from, MADV_HUGEPAGE);
}

#else

void growHeapInLargeSteps() {}
void HugePageAdvisor::adviseNewHeap() {}

#endif
