/*
 * Searches the system's own table, whose static rows outlive the returned pointer.
 */
#include "internal/faces/process_end.hpp"

namespace vexlat::faces {

const StopSignal* FindStopSignal(int number) {
  for (const StopSignal& row : StopSignals()) {
    if (row.number == number) return &row;
  }
  return nullptr;
}

}  // namespace vexlat::faces
