#include "internal/core/network/request.hpp"

namespace vexlat::network {

extern const std::string_view BaseURL = VEXLAT_BASE_URL;

}  // namespace vexlat::network
