#pragma once

#include <string>
#include <string_view>

namespace vexlat::domain {

// True when `text` holds bytes that are not UTF-8 or a \u escape of an
// unpaired surrogate; the JSON library rejects both, while texts read them as U+FFFD.
bool NeedsRepair(std::string_view text);

// A copy of `text` with each invalid byte replaced by U+FFFD and each unpaired
// surrogate escape replaced by \ufffd. Valid input comes back unchanged.
std::string Repair(std::string_view text);

}  // namespace vexlat::domain
