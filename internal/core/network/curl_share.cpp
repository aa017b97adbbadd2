#include "internal/core/network/curl_share.hpp"

#include <array>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace vexlat::network {

namespace {

// One mutex per kind of shared data, as libcurl asks of the lock callbacks.
struct ShareLocks {
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes;
};

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* userp) {
  static_cast<ShareLocks*>(userp)->mutexes[data].lock();
}

void unlockShare(CURL*, curl_lock_data data, void* userp) {
  static_cast<ShareLocks*>(userp)->mutexes[data].unlock();
}

CURLSH* newShare(const CurlLibrary& curl) {
  CURLSH* share = curl.share_init();
  if (share == nullptr) return nullptr;
  auto* locks = new (std::nothrow) ShareLocks;  // lives as long as the share handle: for good
  if (locks == nullptr) {
    curl.share_cleanup(share);
    return nullptr;
  }
  bool ok = curl.share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare) == CURLSHE_OK &&
            curl.share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare) == CURLSHE_OK &&
            curl.share_setopt(share, CURLSHOPT_USERDATA, locks) == CURLSHE_OK;
  for (curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS}) {
    ok = ok && curl.share_setopt(share, CURLSHOPT_SHARE, data) == CURLSHE_OK;
  }
  if (!ok) {
    curl.share_cleanup(share);
    delete locks;
    return nullptr;
  }
  return share;
}

// A share handle and the easy handle that goes with it (null until its first
// transfer).
struct Lent {
  CURLSH* share;
  CURL* easy;
};

// Idle share handles; the last one returned is lent first, so calls in a row
// find the connection the previous call left open.
struct SharePool {
  std::mutex mutex;
  std::vector<Lent> idle;  // capacity kept at `made`, so returning one never allocates
  std::size_t made = 0;
};

SharePool& pool() {
  static auto* const instance = new SharePool;  // never destroyed, see the header
  return *instance;
}

}  // namespace

BorrowedShare::BorrowedShare(const CurlLibrary& curl) : curl_(curl) {
  SharePool& shares = pool();
  {
    std::lock_guard lock(shares.mutex);
    if (!shares.idle.empty()) {
      share_ = shares.idle.back().share;
      easy_ = shares.idle.back().easy;
      easyUsed_ = easy_ != nullptr;
      shares.idle.pop_back();
      return;
    }
    try {
      shares.idle.reserve(shares.made + 1);
    } catch (const std::bad_alloc&) {
      return;
    }
    ++shares.made;
  }
  share_ = newShare(curl);
  if (share_ != nullptr) return;
  std::lock_guard lock(shares.mutex);
  --shares.made;
}

CURL* BorrowedShare::Easy() {
  if (easy_ == nullptr) {
    easy_ = curl_.easy_init();
  } else if (easyUsed_) {
    curl_.easy_reset(easy_);
  }
  easyUsed_ = true;
  return easy_;
}

BorrowedShare::~BorrowedShare() {
  if (share_ == nullptr) {
    // Made for this transfer alone: there is no pool entry to keep it in.
    if (easy_ != nullptr) curl_.easy_cleanup(easy_);
    return;
  }
  SharePool& shares = pool();
  std::lock_guard lock(shares.mutex);
  shares.idle.push_back({share_, easy_});
}

}  // namespace vexlat::network
