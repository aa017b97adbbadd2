#include <malloc.h>

#include "internal/app/heap.hpp"

namespace vexlat::app {

// glibc gives the top of the heap back once more than M_TRIM_THRESHOLD is free
// there (128 KiB by default, below one translation file's answer and its
// bytes). Large blocks still come from mmap and go back when freed, so one
// large export is not kept.
void KeepFreedHeap() { mallopt(M_TRIM_THRESHOLD, 64 << 20); }

}  // namespace vexlat::app
