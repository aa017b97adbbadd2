#include "internal/app/heap.hpp"

namespace vexlat::app {

// The Windows heap keeps freed blocks for the process on its own: nothing to ask.
void KeepFreedHeap() {}

}  // namespace vexlat::app
