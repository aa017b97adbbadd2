#include "internal/app/heap.hpp"

namespace vexlat::app {

// The allocators of the other POSIX systems (macOS's, the BSDs') keep small
// freed blocks in their zones on their own: nothing to ask.
void KeepFreedHeap() {}

}  // namespace vexlat::app
