#pragma once

#include <curl/curl.h>

#include "internal/core/network/curl_library.hpp"

namespace vexlat::network {

// A curl share handle (connections, TLS sessions, DNS) lent to one transfer at
// a time. libcurl does not support one shared connection cache used by
// concurrent threads, so each concurrent call borrows its own; calls that follow
// one another get the same handle back and so reuse its open connection.
// Each share travels with one easy handle, for transfers made one at a time:
// a fresh handle costs its own wake-up pipe, descriptor flags and signal set-up
// every time. (Not a handle per thread: a thread-local with a destructor is run
// after its storage is freed by mingw's emulated TLS.)
// Share and easy handles are never destroyed: a detached thread may still be
// using one while the process exits.
class BorrowedShare {
 public:
  explicit BorrowedShare(const CurlLibrary& curl);
  ~BorrowedShare();
  BorrowedShare(const BorrowedShare&) = delete;
  BorrowedShare& operator=(const BorrowedShare&) = delete;

  // Null when no share handle could be made; the transfer then goes without one.
  CURLSH* get() const { return share_; }

  // The easy handle that goes with the share, reset when an earlier transfer
  // used it; null when none could be made.
  CURL* Easy();

 private:
  const CurlLibrary& curl_;
  CURLSH* share_ = nullptr;
  CURL* easy_ = nullptr;
  bool easyUsed_ = false;  // lent with the share after an earlier transfer
};

}  // namespace vexlat::network
