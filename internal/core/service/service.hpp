#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/core/network/request.hpp"

namespace vexlat::service {

// Each operation takes the service's address last: tests and benchmarks pass
// another than the compiled-in one (the local sandbox, a local server).
Result<domain::Version> GetLatestVersion(std::string_view baseUrl = network::BaseURL);
// The same, with its attempts as the caller sets them.
Result<domain::Version> GetLatestVersion(const network::Attempts& attempts,
                                         std::string_view baseUrl = network::BaseURL);

// What the latest release means for a client of release `current`, as both
// faces act on it: a notice when any of the three numbers differs (a test of
// difference, not of order: an older release asks for it too), and whether
// the service marks that release as mandatory, whether or not it differs.
struct VersionVerdict {
  domain::Version latest;
  bool differs = false;
  bool mandatory = false;
};
// The check's failure passes through unchanged.
Result<VersionVerdict> JudgeVersion(Result<domain::Version> latest, const domain::Version& current);

Result<std::vector<domain::Project>> GetProjects(std::string_view baseUrl = network::BaseURL);
Result<std::vector<domain::Platform>> GetPlatforms(std::string_view baseUrl = network::BaseURL);

// How a pull goes about it. The default is the interface's: every language,
// one attempt per request within the usual limit, files written.
struct PullOptions {
  // The codes of vexlat.json's languages to pull (in vexlat.json's order
  // whatever the order here); empty: all of them. A code it lacks is an error.
  std::vector<std::string> languages;
  network::RetryPolicy retry{.retries = 0};
  // Each attempt's limit.
  std::chrono::milliseconds timeout = network::RequestTimeLimit;
  // Fetched and judged as in a pull, but nothing is written or made.
  bool dryRun = false;
  // How many exports may be requested at once. At 1 they are requested one
  // after another, each written before the next is asked for (the interface's
  // pull); above, up to this many are in flight on one thread, a new one
  // starting only while the bodies in flight hold at most MaxHeldBodyBytes.
  int jobs = 1;
};
inline constexpr std::size_t MaxHeldBodyBytes = std::size_t{256} << 20;

// What a pull tells its caller as it goes; any part may be left empty.
struct PullReport {
  // Before a language is requested: its place in the list (from 1), the list's length and its code.
  std::function<void(std::size_t index, std::size_t count, std::string_view code)> Progress;
  // Before waiting to try a language's request again: the failure, the attempt
  // that follows (2 for the first retry), the most attempts and the wait.
  std::function<void(std::string_view code, const Error& failure, int nextAttempt, int maxAttempts,
                     std::chrono::milliseconds wait)>
      Retrying;
  // Once the guard has placed a language's file, before it is written: the
  // path it lands at, as Written names it.
  std::function<void(std::string_view path)> Placed;
  // With more than one job, before the pull returns its failure: the failed
  // language's code and where its file was placed (empty when it was not), or
  // an empty code when the failure is Written's own (the steps under way
  // above belong to other languages by then).
  std::function<void(std::string_view code, std::string_view path)> Failing;
  // After a file was written (in a dry run, once it was judged), with the path
  // it was written to: the containing folder as the user wrote it, then the
  // cleaned path below it. An error ends the pull with it, as a failed write would.
  std::function<Status(std::string_view path)> Written;
  // Instead of Written, when the file already held the bytes and was left as
  // it was; the same path, and an error ends the pull as well.
  std::function<Status(std::string_view path)> Unchanged;
};

// Downloads and writes every chosen language's file. Whatever the number of
// jobs, the files are reported through report.Written in vexlat.json's order,
// each once; on the first error no new request starts, the requests in flight
// end and their files are written and reported, and the error returned is
// that of the first failed language in the list.
Status Pull(const PullOptions& options = {}, const PullReport& report = {},
            std::string_view baseUrl = network::BaseURL);

}  // namespace vexlat::service
