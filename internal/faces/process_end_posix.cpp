#include <signal.h>

#include <array>

#include "internal/faces/process_end.hpp"

namespace vexlat::faces {
namespace {

// Every signal whose default ends the process without a core, and the CPU
// limit's. SIGPIPE and SIGXFSZ are not here: their failures come back from the
// writes. SIGINT and SIGTERM keep the interface's own behaviour (a failure of
// the run, a quit); every other one ends the interface by the signal itself.
constexpr std::array<StopSignal, 9> kStopSignals{{
    {SIGINT, "SIGINT", 128 + SIGINT, InInterface::Interrupts},
    {SIGTERM, "SIGTERM", 128 + SIGTERM, InInterface::Quits},
    {SIGHUP, "SIGHUP", 128 + SIGHUP, InInterface::EndsBy},
    {SIGALRM, "SIGALRM", 128 + SIGALRM, InInterface::EndsBy},
    {SIGUSR1, "SIGUSR1", 128 + SIGUSR1, InInterface::EndsBy},
    {SIGUSR2, "SIGUSR2", 128 + SIGUSR2, InInterface::EndsBy},
    {SIGVTALRM, "SIGVTALRM", 128 + SIGVTALRM, InInterface::EndsBy},
    {SIGPROF, "SIGPROF", 128 + SIGPROF, InInterface::EndsBy},
    {SIGXCPU, "SIGXCPU", 128 + SIGXCPU, InInterface::EndsBy},
}};

}  // namespace

std::span<const StopSignal> StopSignals() { return kStopSignals; }

}  // namespace vexlat::faces
