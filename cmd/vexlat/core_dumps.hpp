#pragma once

namespace vexlat::cmd {

// Makes sure that no crash of this process leaves a core file, which would hold
// the API key: the core size limit goes to 0, and where the system can mark a
// process as not dumpable, it is marked so (which also keeps other programs of
// the same user from reading its memory). Best effort: a system that refuses
// leaves the process as it was. One file per system, chosen by CMake.
void ForbidCoreDumps() noexcept;

}  // namespace vexlat::cmd
