#pragma once

#include <string>
#include <string_view>

#include "internal/core/domain/json_input.hpp"

namespace vexlat::domain {

// The whole text as the library would read it without skipping: the
// replacements made, the skipped bodies put back.
inline std::string Drained(std::string_view text) {
  JsonInput input(text);
  std::string out;
  for (auto it = input.begin(); it != JsonInput::end(); ++it) {
    if (auto skipped = input.TakeSkipped()) out += skipped->text;  // skipped by the step onto its closing quote
    out += *it;
  }
  return out;
}

}  // namespace vexlat::domain
