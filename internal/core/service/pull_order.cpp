/*
 * Holds back finished files until every earlier place is settled, so that results arriving in any
 * order leave in list order. Written and Failed fill the slot at an index, which must be below the
 * constructor's count; Release and ReleaseRest advance one shared cursor and move the paths out.
 */
#include "internal/core/service/pull_order.hpp"

#include <utility>

namespace vexlat::service {

void PullOrder::Written(std::size_t index, std::string path, bool unchanged) {
  states_[index] = {State::Written, std::move(path), unchanged};
}

void PullOrder::Failed(std::size_t index, Error error) {
  // A file already told stays told: only the error is kept.
  if (states_[index].state != State::Told) states_[index] = {State::Failed, {}, false};
  // The lowest index wins: failures at 5, then 2, then 3 keep the error of 2.
  if (!firstFailure_ || index < firstFailure_->first) firstFailure_.emplace(index, std::move(error));
}

std::vector<PullOrder::Told> PullOrder::Release() {
  std::vector<Told> told;
  // A failed entry is passed over, but a pending one stops the cursor.
  for (; nextToTell_ < states_.size() && states_[nextToTell_].state != State::Pending; ++nextToTell_) {
    Entry& entry = states_[nextToTell_];
    if (entry.state != State::Written) continue;
    told.push_back({nextToTell_, std::move(entry.path), entry.unchanged});
    entry.state = State::Told;
  }
  return told;
}

std::vector<PullOrder::Told> PullOrder::ReleaseRest() {
  std::vector<Told> told;
  // Pending entries are skipped too, and the cursor ends past the list, so later calls return
  // nothing.
  for (; nextToTell_ < states_.size(); ++nextToTell_) {
    Entry& entry = states_[nextToTell_];
    if (entry.state != State::Written) continue;
    told.push_back({nextToTell_, std::move(entry.path), entry.unchanged});
    entry.state = State::Told;
  }
  return told;
}

std::optional<Error> PullOrder::FirstFailure() const {
  if (!firstFailure_) return std::nullopt;
  return firstFailure_->second;
}

std::optional<std::size_t> PullOrder::FirstFailedIndex() const {
  if (!firstFailure_) return std::nullopt;
  return firstFailure_->first;
}

}  // namespace vexlat::service
