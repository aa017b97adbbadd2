#include "internal/core/service/pull_parallel.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/core/file/file.hpp"
#include "internal/core/network/parallel_fetch.hpp"
#include "internal/core/network/request.hpp"
#include "internal/core/network/retry_policy.hpp"
#include "internal/core/service/pull_file.hpp"
#include "internal/core/service/pull_order.hpp"
#include "internal/core/service/pull_path.hpp"

namespace vexlat::service {

namespace {

using Clock = std::chrono::steady_clock;
using Answer = std::optional<domain::CodecFile>;

// A language whose request is to be made again once `due` has come.
struct Retry {
  Clock::time_point due;
  std::size_t index;
};

class ParallelPull {
 public:
  ParallelPull(const conf::Conf& config, const std::vector<const domain::Language*>& chosen,
               const PullOptions& options, const PullReport& report, std::string_view baseUrl,
               network::ParallelFetch& fetch)
      : config_(config),
        languages_(chosen),
        jobs_(static_cast<std::size_t>(options.jobs)),
        options_(options),
        report_(report),
        baseUrl_(baseUrl),
        fetch_(fetch),
        order_(languages_.size()),
        attemptsMade_(languages_.size(), 0),
        placed_(languages_.size()) {}

  Status Run() {
    while (true) {
      startWhatMay();
      if (fetch_.Running() == 0) {
        if (retries_.empty()) break;
        // Nothing in flight: only the clock moves the pull on.
        std::this_thread::sleep_until(nextDue());
        continue;
      }
      const auto until = retries_.empty() ? Clock::time_point::max() : nextDue();
      for (network::ParallelFetch::Ended& ended : fetch_.Wait(until)) finish(ended.id, std::move(ended.body));
      tell(order_.Release());
    }
    tell(order_.ReleaseRest());
    auto failure = order_.FirstFailure();
    if (!failure) return {};
    if (report_.Failing) {
      const std::size_t index = *order_.FirstFailedIndex();
      if (outputFailed_ == index) {
        report_.Failing("", "");
      } else {
        report_.Failing(languages_[index]->Code, placed_[index]);
      }
    }
    return std::unexpected(std::move(*failure));
  }

 private:
  bool mayStart() const {
    return !order_.HasFailed() && fetch_.Running() < std::min(jobs_, fetch_.Room()) &&
           fetch_.HeldBytes() <= MaxHeldBodyBytes;
  }

  Clock::time_point nextDue() const {
    return std::min_element(retries_.begin(), retries_.end(), [](auto& a, auto& b) { return a.due < b.due; })->due;
  }

  // Languages due again first, then the next ones of the list, while there is room.
  void startWhatMay() {
    if (order_.HasFailed()) {
      // Nothing more is asked: a language waiting to be asked again keeps its failure.
      for (const Retry& retry : retries_) order_.Failed(retry.index, *lastFailure_[retry.index]);
      retries_.clear();
      return;
    }
    const auto now = Clock::now();
    for (auto retry = retries_.begin(); retry != retries_.end() && mayStart();) {
      if (retry->due > now) {
        ++retry;
        continue;
      }
      const std::size_t index = retry->index;
      retry = retries_.erase(retry);
      start(index);
    }
    while (next_ < languages_.size() && mayStart()) start(next_++);
  }

  void start(std::size_t index) {
    const domain::Language& language = *languages_[index];
    if (report_.Progress && attemptsMade_[index] == 0) report_.Progress(index + 1, languages_.size(), language.Code);
    ++attemptsMade_[index];
    // A value that cannot be one segment of the path fails its language before its request.
    auto path = ExportPath(config_.ProjectId, language.Code, config_.Platform);
    if (!path) return order_.Failed(index, std::move(path.error()));
    auto request = network::NewRequest<Answer>(*path, baseUrl_, options_.timeout);
    if (!request) return order_.Failed(index, std::move(request.error()));
    fetch_.Start(index, *request);
  }

  void finish(std::size_t index, Result<std::string> body) {
    if (!body) {
      // Asked again after its wait, while the others go on; an answer that does not read is final.
      const int made = attemptsMade_[index];
      if (auto wait = network::NextRetry(options_.retry, made, body.error(), network::RetryJitter(),
                                         std::chrono::system_clock::now())) {
        if (report_.Retrying) {
          report_.Retrying(languages_[index]->Code, body.error(), made + 1, options_.retry.retries + 1, *wait);
        }
        lastFailure_.resize(languages_.size());
        lastFailure_[index] = std::move(body.error());
        retries_.push_back({Clock::now() + *wait, index});
        return;
      }
      return order_.Failed(index, std::move(body.error()));
    }
    auto answer = network::DecodeAnswer<Answer>(std::move(*body));
    if (!answer) return order_.Failed(index, std::move(answer.error()));
    const auto placed = [this, index](std::string_view path) {
      placed_[index] = path;
      if (report_.Placed) report_.Placed(path);
    };
    auto saved = SaveExport(config_, *languages_[index], *answer, options_.dryRun, placed, folders_);
    if (!saved) return order_.Failed(index, std::move(saved.error()));
    order_.Written(index, std::move(saved->path), saved->unchanged);
  }

  // Each file told as written or as left unchanged. A report that fails (a
  // reader that went away) fails its language: no new request starts.
  void tell(const std::vector<PullOrder::Told>& told) {
    for (const PullOrder::Told& file : told) {
      const auto& report = file.unchanged ? report_.Unchanged : report_.Written;
      if (!report) continue;
      if (auto status = report(file.path); !status) {
        if (!outputFailed_) outputFailed_ = file.index;
        order_.Failed(file.index, std::move(status.error()));
      }
    }
  }

  const conf::Conf& config_;
  const std::vector<const domain::Language*>& languages_;
  const std::size_t jobs_;
  const PullOptions& options_;
  const PullReport& report_;
  const std::string_view baseUrl_;
  network::ParallelFetch& fetch_;
  PullOrder order_;
  file::PullFolders folders_;
  std::vector<int> attemptsMade_;
  std::vector<std::string> placed_;  // where each language's file was placed, for the failure's step
  std::optional<std::size_t> outputFailed_;  // the first file whose line could not be written
  std::vector<std::optional<Error>> lastFailure_;
  std::vector<Retry> retries_;
  std::size_t next_ = 0;
};

}  // namespace

Status PullInParallel(const conf::Conf& config, const std::vector<const domain::Language*>& chosen,
                      const PullOptions& options, const PullReport& report, std::string_view baseUrl) {
  auto fetch = network::ParallelFetch::Open();
  if (!fetch) return std::unexpected(std::move(fetch.error()));
  return ParallelPull(config, chosen, options, report, baseUrl, **fetch).Run();
}

}  // namespace vexlat::service
