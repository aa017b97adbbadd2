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

// What a pull tells its caller as it goes; any part may be left empty.
struct PullReport {
  // Before a language is requested: its place in the list (from 1), the list's length and its code.
  std::function<void(std::size_t index, std::size_t count, std::string_view code)> Progress;
  // After a file was written, with the path it was written to: the containing
  // folder as the user wrote it, then the cleaned path below it. An error ends
  // the pull with it, as a failed write would.
  std::function<Status(std::string_view path)> Written;
  // Instead of Written, when the file already held the bytes and was left as
  // it was; the same path, and an error ends the pull as well.
  std::function<Status(std::string_view path)> Unchanged;
};

// Downloads and writes every configured language's file; stops at the first error.
Status Pull(const PullReport& report = {}, std::string_view baseUrl = network::BaseURL);

}  // namespace vexlat::service
