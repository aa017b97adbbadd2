#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "cmd/vexlat/core_dumps.hpp"
#include "cmd/vexlat/flags.hpp"
#include "internal/app/headless.hpp"
#include "internal/app/interface.hpp"
#include "internal/version.hpp"

namespace {

// What -version prints, put together at compile time so that it is one write.
constexpr auto versionLine = [] {
  std::array<char, vexlat::versionString.size() + 1> line{};
  std::copy(vexlat::versionString.begin(), vexlat::versionString.end(), line.begin());
  line.back() = '\n';
  return line;
}();

}  // namespace

int main(int argc, char** argv) {
  // First of all: the key may be in memory from the first request on.
  if constexpr (VEXLAT_FORBID_CORE_DUMPS != 0) vexlat::cmd::ForbidCoreDumps();
  const auto flags = vexlat::cmd::ParseFlags(std::span<const char* const>(argv + 1, argv + argc));
  if (!flags.diagnostics.empty()) std::fputs(flags.diagnostics.c_str(), stderr);
  if (!flags.output.empty()) std::fputs(flags.output.c_str(), stdout);
  if (flags.exitStatus) return *flags.exitStatus;
  if (flags.version) {
    // Unbuffered, the line leaves in one write with no buffer to allocate and
    // no look at what the output is; and nothing needs static destructors.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::fwrite(versionLine.data(), 1, versionLine.size(), stdout);
    std::_Exit(0);
  }
  const int status = flags.pull ? vexlat::app::RunHeadlessPull(flags.pullOptions) : vexlat::app::RunInterface();
  // Neither face waits for background work at its end (a request may still be
  // blocked): the process ends without static destructors that it could race with.
  std::fflush(stdout);
  std::_Exit(status);
}
