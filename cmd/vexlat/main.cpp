#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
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
  if (flags.exitStatus) return *flags.exitStatus;
  if (flags.version) {
    // Unbuffered, the line leaves in one write with no buffer to allocate and
    // no look at what the output is; and nothing needs static destructors.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::fwrite(versionLine.data(), 1, versionLine.size(), stdout);
    std::_Exit(0);
  }
  // Like the interface, the pull without it ends without static destructors.
  if (flags.pull) std::_Exit(vexlat::app::RunHeadlessPull(flags.pullOptions));
  int status = 0;
  try {
    status = vexlat::app::RunInterface();
  } catch (const std::exception& broken) {
    // A broken invariant: the runtime's guard has restored the terminal while unwinding.
    std::fputs("Alas, there's been an error: ", stdout);
    std::fputs(broken.what(), stdout);
    std::fflush(stdout);
    std::_Exit(1);
  }
  // Quitting does not wait for background work (a pull may still be blocked in
  // a request): end without static destructors that such work could race with.
  std::fflush(stdout);
  std::_Exit(status);
}
