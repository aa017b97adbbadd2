#include "internal/core/network/request.hpp"

#include <random>
#include <thread>

namespace vexlat::network {

extern const std::string_view BaseURL = VEXLAT_BASE_URL;

namespace {

// Jitter only spreads clients apart: the clock seeds it (std::random_device
// would tie the program to a newer C library, see the temporary names' seed).
double jitter() {
  thread_local std::minstd_rand engine(
      static_cast<std::minstd_rand::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

}  // namespace

Result<std::string> FetchBodyWithRetries(const Url& url, const std::string& apiKey, std::size_t maxBytes,
                                         std::chrono::steady_clock::time_point firstDeadline,
                                         const Attempts& attempts) {
  auto deadline = firstDeadline;
  for (int attempt = 1;; ++attempt) {
    auto body = FetchBody(Request{.url = url, .apiKey = apiKey, .maxBytes = maxBytes, .deadline = deadline});
    if (body) return body;
    const auto wait = NextRetry(attempts.policy, attempt, body.error(), jitter(), std::chrono::system_clock::now());
    if (!wait) return body;
    if (attempts.onRetry) attempts.onRetry(body.error(), attempt + 1, attempts.policy.retries + 1, *wait);
    std::this_thread::sleep_for(*wait);
    deadline = std::chrono::steady_clock::now() + attempts.timeout;
  }
}

}  // namespace vexlat::network
