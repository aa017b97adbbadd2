#include "internal/core/network/answer_body.hpp"

#include <algorithm>

namespace vexlat::network {

namespace {

// Below this a quarter more is too little to be worth a copy.
constexpr std::size_t minGrownCapacity = std::size_t{64} << 10;

}  // namespace

std::size_t InitialBodyReserve(std::int64_t contentLength, bool contentEncoded) {
  if (contentEncoded || contentLength <= 0) return 0;
  return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(contentLength), MaxBodyReserve));
}

std::size_t GrownCapacity(std::size_t capacity, std::size_t needed, std::size_t maxBody) {
  const std::size_t quarterMore = std::min(std::max(capacity + capacity / 4, minGrownCapacity), maxBody);
  return std::max(needed, quarterMore);
}

void AppendToBody(std::string& body, std::string_view data, std::size_t maxBody) {
  const std::size_t needed = body.size() + data.size();
  if (needed > body.capacity()) {
    // A fresh string's reserve takes exactly what it is asked for; reserve on the
    // body itself would round a quarter more up to twice its capacity (libstdc++).
    std::string grown;
    grown.reserve(GrownCapacity(body.capacity(), needed, maxBody));
    grown.append(body);
    body.swap(grown);
  }
  body.append(data);
}

}  // namespace vexlat::network
