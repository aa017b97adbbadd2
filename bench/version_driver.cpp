// Client side of the first-request timing in bench/memory: the version check as
// the program's first request, so its time includes loading libcurl, then a
// second one on the connection the first left open.
//
//   vexlat_version_bench <base-url>

#include <chrono>
#include <cstdio>

#include "internal/core/service/service.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <base-url>\n", argv[0]);
    return 2;
  }
  double ms[2];
  for (double& elapsed : ms) {
    const auto start = std::chrono::steady_clock::now();
    auto version = vexlat::service::GetLatestVersion(argv[1]);
    elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!version) {
      std::fprintf(stderr, "version check failed: %s\n", version.error().text.c_str());
      return 1;
    }
  }
  std::printf("first_ms=%.2f second_ms=%.2f\n", ms[0], ms[1]);
  return 0;
}
