#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/core/network/transport.hpp"

namespace vexlat::network {

// Many requests at once on libcurl's multi interface, all driven by the
// calling thread: as streams of one HTTP/2 connection when the service offers
// it (a request waits for that connection rather than opening its own), else
// over at most MaxConnections HTTP/1.1 connections. Each request is sent and
// judged exactly as FetchBody sends and judges one.
class ParallelFetch {
 public:
  static constexpr long MaxConnections = 8;

  // One request that ended: the id it was started with, and what FetchBody
  // would have returned for it.
  struct Ended {
    std::size_t id;
    Result<std::string> body;
  };

  // Loads libcurl if needed; its loading error, or a multi handle libcurl
  // could not make, is an error.
  static Result<std::unique_ptr<ParallelFetch>> Open();
  ~ParallelFetch();
  ParallelFetch(const ParallelFetch&) = delete;
  ParallelFetch& operator=(const ParallelFetch&) = delete;

  // Starts `request`; it comes back from Wait with `id`. A request that cannot
  // even start (a bad key, its deadline passed) comes back at once, the same way.
  void Start(std::size_t id, const Request& request);

  // How many requests have started and not come back from Wait yet.
  std::size_t Running() const;

  // How many requests are worth having in flight: any number until an answer
  // has come over HTTP/1.x, then MaxConnections, since more would only wait in
  // libcurl's queue while their time limits run.
  std::size_t Room() const;

  // The memory the bodies of the running requests hold.
  std::size_t HeldBytes() const;

  // Moves the requests on until at least one has ended, or until `until`;
  // returns those that ended (none when `until` came first, or nothing runs).
  std::vector<Ended> Wait(std::chrono::steady_clock::time_point until);

 private:
  struct State;
  explicit ParallelFetch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vexlat::network
