#pragma once

namespace vexlat::app {

// For the pull without the interface: freed memory stays with the process
// until it ends instead of going back to the system after every file. A pull
// frees and takes again about the same memory for each file (its answer and
// its decoded bytes), and returning it each time costs a system call per file
// and the page faults of taking it back.
void KeepFreedHeap();

}  // namespace vexlat::app
