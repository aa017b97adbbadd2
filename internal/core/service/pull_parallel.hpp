#pragma once

#include <string_view>
#include <vector>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

// The pull of the `chosen` languages with up to options.jobs requests in
// flight on one thread, each file judged and written as soon as its answer is
// in, and told in the list's order (see Pull).
Status PullInParallel(const conf::Conf& config, const std::vector<const domain::Language*>& chosen,
                      const PullOptions& options, const PullReport& report, std::string_view baseUrl);

}  // namespace vexlat::service
