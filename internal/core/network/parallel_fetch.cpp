#include "internal/core/network/parallel_fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "internal/core/network/curl_library.hpp"
#include "internal/core/network/curl_share.hpp"
#include "internal/core/network/exchange.hpp"

namespace vexlat::network {

namespace {

// The longest single wait: libcurl shortens it to its own next timer, and a
// transfer's end wakes it, so this only bounds a wait with nothing to do.
constexpr int longestPollMs = 1000;

using EasyHandle = std::unique_ptr<CURL, void (*)(CURL*)>;

// One request in flight: its handle and the exchange the handle points into.
struct Slot {
  std::size_t id = 0;
  EasyHandle easy;
  std::unique_ptr<Exchange> exchange;
};

}  // namespace

struct ParallelFetch::State {
  const CurlLibrary& curl;
  // The connections of the requests before (the version check's) are found
  // again through the share; the multi handle drives them all on this thread.
  BorrowedShare share;
  std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi;
  std::vector<std::unique_ptr<Slot>> running;
  std::vector<EasyHandle> idle;  // handles of ended requests, reset before their next one
  std::vector<Ended> endedAtStart;
  bool overHttp1 = false;  // an answer came over HTTP/1.x: no streams to share a connection

  explicit State(const CurlLibrary& library)
      : curl(library), share(library), multi(library.multi_init(), library.multi_cleanup) {}

  ~State() {
    // Every handle leaves the multi handle before either is cleaned up.
    for (auto& slot : running) curl.multi_remove_handle(multi.get(), slot->easy.get());
  }

  EasyHandle takeHandle() {
    if (idle.empty()) return EasyHandle(curl.easy_init(), curl.easy_cleanup);
    EasyHandle easy = std::move(idle.back());
    idle.pop_back();
    return easy;
  }

  // Keeps an ended request's handle for the next one, reset at once: it points
  // into an exchange that is about to go.
  void release(EasyHandle easy) {
    curl.easy_reset(easy.get());
    idle.push_back(std::move(easy));
  }

  // Reads what the multi handle says has ended, in the order it says it.
  void collect(std::vector<Ended>& ended) {
    int queued = 0;
    while (CURLMsg* message = curl.multi_info_read(multi.get(), &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto found = std::find_if(running.begin(), running.end(),
                                [easy = message->easy_handle](const auto& slot) { return slot->easy.get() == easy; });
      if (found == running.end()) continue;
      std::unique_ptr<Slot> slot = std::move(*found);
      running.erase(found);
      const CURLcode rc = message->data.result;  // read before the handle leaves: the message is then gone
      long version = 0;
      if (curl.easy_getinfo(slot->easy.get(), CURLINFO_HTTP_VERSION, &version) == CURLE_OK &&
          (version == CURL_HTTP_VERSION_1_0 || version == CURL_HTTP_VERSION_1_1)) {
        overHttp1 = true;
      }
      curl.multi_remove_handle(multi.get(), slot->easy.get());
      ended.push_back({slot->id, slot->exchange->Finish(rc)});
      release(std::move(slot->easy));
    }
  }
};

ParallelFetch::ParallelFetch(std::unique_ptr<State> state) : state_(std::move(state)) {}
ParallelFetch::~ParallelFetch() = default;

Result<std::unique_ptr<ParallelFetch>> ParallelFetch::Open() {
  auto library = Curl();
  if (!library) return std::unexpected(std::move(library.error()));
  const CurlLibrary& curl = **library;
  auto state = std::make_unique<State>(curl);
  if (!state->multi) return Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY));
  CURLM* multi = state->multi.get();
  for (auto [option, value] : {std::pair{CURLMOPT_PIPELINING, long{CURLPIPE_MULTIPLEX}},
                               std::pair{CURLMOPT_MAX_HOST_CONNECTIONS, MaxConnections},
                               std::pair{CURLMOPT_MAX_TOTAL_CONNECTIONS, MaxConnections}}) {
    if (CURLMcode rc = curl.multi_setopt(multi, option, value); rc != CURLM_OK) return Fail(curl.multi_strerror(rc));
  }
  return std::unique_ptr<ParallelFetch>(new ParallelFetch(std::move(state)));
}

void ParallelFetch::Start(std::size_t id, const Request& request) {
  State& s = *state_;
  const CurlLibrary& curl = s.curl;
  auto slot = std::make_unique<Slot>(Slot{id, s.takeHandle(), std::make_unique<Exchange>(curl)});
  CURL* easy = slot->easy.get();
  if (easy == nullptr) {
    s.endedAtStart.push_back({id, Fail(curl.easy_strerror(CURLE_OUT_OF_MEMORY))});
    return;
  }
  if (auto prepared = slot->exchange->Prepare(easy, request, s.share.get()); !prepared) {
    s.endedAtStart.push_back({id, std::unexpected(std::move(prepared.error()))});
    s.release(std::move(slot->easy));
    return;
  }
  // Waits for the first connection to say whether it multiplexes, rather than
  // opening one connection per request at the start.
  if (CURLcode rc = curl.easy_setopt(easy, CURLOPT_PIPEWAIT, 1L); rc != CURLE_OK) {
    s.endedAtStart.push_back({id, Fail(curl.easy_strerror(rc))});
    s.release(std::move(slot->easy));
    return;
  }
  if (CURLMcode rc = curl.multi_add_handle(s.multi.get(), easy); rc != CURLM_OK) {
    s.endedAtStart.push_back({id, Fail(curl.multi_strerror(rc))});
    s.release(std::move(slot->easy));
    return;
  }
  s.running.push_back(std::move(slot));
}

std::size_t ParallelFetch::Running() const { return state_->running.size() + state_->endedAtStart.size(); }

std::size_t ParallelFetch::Room() const {
  return state_->overHttp1 ? static_cast<std::size_t>(MaxConnections) : static_cast<std::size_t>(-1);
}

std::size_t ParallelFetch::HeldBytes() const {
  std::size_t held = 0;
  for (const auto& slot : state_->running) held += slot->exchange->HeldBytes();
  return held;
}

std::vector<ParallelFetch::Ended> ParallelFetch::Wait(std::chrono::steady_clock::time_point until) {
  using Clock = std::chrono::steady_clock;
  State& s = *state_;
  std::vector<Ended> ended = std::exchange(s.endedAtStart, {});
  while (true) {
    int stillRunning = 0;
    const CURLMcode performed = s.curl.multi_perform(s.multi.get(), &stillRunning);
    s.collect(ended);
    if (performed != CURLM_OK) {
      // The multi handle itself failed: every request still on it ends with its text.
      for (auto& slot : s.running) {
        s.curl.multi_remove_handle(s.multi.get(), slot->easy.get());
        ended.push_back({slot->id, Fail(s.curl.multi_strerror(performed))});
        s.release(std::move(slot->easy));
      }
      s.running.clear();
    }
    if (!ended.empty() || s.running.empty()) return ended;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return ended;
    int ready = 0;
    s.curl.multi_poll(s.multi.get(), nullptr, 0, static_cast<int>(std::min<long long>(left, longestPollMs)), &ready);
  }
}

}  // namespace vexlat::network
