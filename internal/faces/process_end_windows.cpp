// Console control events on Windows, as the POSIX signals they stand for
// (CMake picks this file; POSIX systems get a sibling).
#include <windows.h>

#include <array>

#include "internal/faces/process_end.hpp"

namespace vexlat::faces {
namespace {

// Ctrl+C and Ctrl+Break interrupt (SIGINT, 2); a closed console hangs up
// (SIGHUP, 1); a log-off or shut-down terminates (SIGTERM, 15). The console
// closing ends the interface as a quit does, with the few seconds it is given.
constexpr std::array<StopSignal, 5> kStopSignals{{
    {CTRL_C_EVENT, "SIGINT", 128 + 2, InInterface::Interrupts},
    {CTRL_BREAK_EVENT, "SIGINT", 128 + 2, InInterface::Interrupts},
    {CTRL_CLOSE_EVENT, "SIGHUP", 128 + 1, InInterface::Quits},
    {CTRL_LOGOFF_EVENT, "SIGTERM", 128 + 15, InInterface::Quits},
    {CTRL_SHUTDOWN_EVENT, "SIGTERM", 128 + 15, InInterface::Quits},
}};

}  // namespace

std::span<const StopSignal> StopSignals() { return kStopSignals; }

}  // namespace vexlat::faces
