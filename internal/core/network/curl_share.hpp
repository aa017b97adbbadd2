#pragma once

#include <curl/curl.h>

#include "internal/core/network/curl_library.hpp"

namespace vexlat::network {

// A curl share handle (connections, TLS sessions, DNS) lent to one transfer at
// a time. libcurl does not support one shared connection cache used by
// concurrent threads, so each concurrent call borrows its own; calls that follow
// one another get the same handle back and so reuse its open connection.
// Share handles are never destroyed: a detached thread may still be using one
// while the process exits.
class BorrowedShare {
 public:
  explicit BorrowedShare(const CurlLibrary& curl);
  ~BorrowedShare();
  BorrowedShare(const BorrowedShare&) = delete;
  BorrowedShare& operator=(const BorrowedShare&) = delete;

  // Null when no share handle could be made; the transfer then goes without one.
  CURLSH* get() const { return share_; }

 private:
  CURLSH* share_;
};

}  // namespace vexlat::network
