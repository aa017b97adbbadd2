#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// The peak resident size of this program's own memory (VmHWM); getrusage's
// ru_maxrss is not used because Linux carries it over from the parent on exec.
inline long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}
