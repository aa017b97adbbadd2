#pragma once

#include <sys/types.h>

// What differs between systems in writing a file to disk: one source file per
// system (storage_<system>.cpp), chosen by the build.
namespace vexlat::file {

// Reserves the first `length` bytes of the open file `fd` without changing
// what it holds, so that a later write of that length cannot run out of space.
// 0 on success, and where the system or the file system cannot reserve (the
// writes then find out); otherwise the error number (ENOSPC, EFBIG, ...).
int ReserveSpace(int fd, off_t length) noexcept;

// Flushes `fd` to stable storage; 0 or -1 with errno.
int SyncToStableStorage(int fd) noexcept;

}  // namespace vexlat::file
