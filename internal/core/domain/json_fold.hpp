#pragma once

#include <string_view>

namespace vexlat::domain {

// Whether a JSON key names a field whose key is `name` (ASCII), comparing by
// Unicode simple case folding: "DEFAULT_PATH" and "\u212Aey" (Kelvin sign) match.
bool KeyMatches(std::string_view key, std::string_view name);

}  // namespace vexlat::domain
