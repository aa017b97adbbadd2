#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/core/network/request.hpp"

namespace vexlat::service {

// Each operation takes the service's address last: tests and benchmarks pass
// another than the compiled-in one (the local sandbox, a local server).
Result<domain::Version> GetLatestVersion(std::string_view baseUrl = network::BaseURL);
Result<std::vector<domain::Project>> GetProjects(std::string_view baseUrl = network::BaseURL);
Result<std::vector<domain::Platform>> GetPlatforms(std::string_view baseUrl = network::BaseURL);

// What a pull tells its caller as it goes; either part may be left empty.
struct PullReport {
  // Before a language is requested: its place in the list (from 1), the list's length and its code.
  std::function<void(std::size_t index, std::size_t count, std::string_view code)> Progress;
  // After a file was written, with the path it was written to: the containing
  // folder as the user wrote it, then the cleaned path below it. An error ends
  // the pull with it, as a failed write would.
  std::function<Status(std::string_view path)> Written;
};

// How a pull runs.
struct PullOptions {
  // How many exports may be requested at once. At 1 they are requested one
  // after another, each written before the next is asked for (the interface's
  // pull); above, as many as this are in flight, a new one starting only while
  // the bodies in flight hold at most MaxHeldBodyBytes.
  int jobs = 1;
  // Each request's attempts: how often and when a failed one is tried again,
  // and each attempt's time limit.
  network::Attempts attempts;
};
inline constexpr std::size_t MaxHeldBodyBytes = std::size_t{256} << 20;

// Downloads and writes every configured language's file. Whatever the number
// of jobs, the files are reported through report.Written in the list's order,
// each once; on the first error no new request starts, the requests in flight
// end and their files are written and reported, and the error returned is that
// of the first failed language in the list.
Status Pull(const PullOptions& options = {}, const PullReport& report = {},
            std::string_view baseUrl = network::BaseURL);
// One request at a time.
Status Pull(const PullReport& report, std::string_view baseUrl = network::BaseURL);

}  // namespace vexlat::service
