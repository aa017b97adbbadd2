#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "internal/core/error.hpp"

namespace vexlat::service {

// The order in which a pull that runs many requests at once tells of its
// files: the list's order, whatever order they end in. A file is told once it
// and every language before it are done (written or failed); the error told
// is that of the first failed language in the list, whenever it failed.
class PullOrder {
 public:
  explicit PullOrder(std::size_t count) : states_(count) {}

  // The file of the language at `index` (from 0) was written to `path`, or
  // left as it was since it held the bytes already.
  void Written(std::size_t index, std::string path, bool unchanged = false);
  // The language at `index` failed (before or after its file was written).
  void Failed(std::size_t index, Error error);

  struct Told {
    std::size_t index;
    std::string path;
    bool unchanged = false;
  };
  // The files that may be told now, in the list's order; each is handed out once.
  std::vector<Told> Release();
  // At the end, when nothing more will be done: every file written and not yet
  // told, in the list's order (languages never requested are passed over).
  std::vector<Told> ReleaseRest();

  bool HasFailed() const { return firstFailure_.has_value(); }
  // The error of the first failed language in the list's order, and its place.
  std::optional<Error> FirstFailure() const;
  std::optional<std::size_t> FirstFailedIndex() const;

 private:
  enum class State { Pending, Written, Failed, Told };
  struct Entry {
    State state = State::Pending;
    std::string path;
    bool unchanged = false;
  };
  std::vector<Entry> states_;
  std::size_t nextToTell_ = 0;
  std::optional<std::pair<std::size_t, Error>> firstFailure_;
};

}  // namespace vexlat::service
