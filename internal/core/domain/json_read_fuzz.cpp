// Reads arbitrary bytes as every record the service or the configuration file
// can deliver, both as a first value and as a whole document, and writes back
// whatever was read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/domain/json.hpp"
#include "internal/core/domain/records.hpp"

namespace {

template <class T>
void readBoth(std::string_view text) {
  auto first = vexlat::domain::ReadFirstValue<T>(text);
  if (first) (void)vexlat::domain::WriteIndented(*first);
  // Taking the text reads it exactly as reading it does.
  auto taken = vexlat::domain::TakeFirstValue<T>(std::string(text));
  if (taken.has_value() != first.has_value()) __builtin_trap();
  if (!first && taken.error().text != first.error().text) __builtin_trap();
  if (first) {
    auto takenText = vexlat::domain::WriteIndented(*taken);
    auto firstText = vexlat::domain::WriteIndented(*first);
    if (takenText.has_value() != firstText.has_value() || (firstText && *takenText != *firstText)) __builtin_trap();
  }
  auto whole = vexlat::domain::ReadDocument<T>(text);
  // A whole document is also a valid first value.
  if (whole && !first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexlat::domain;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  readBoth<Language>(text);
  readBoth<Project>(text);
  readBoth<Platform>(text);
  readBoth<CodecFile>(text);
  readBoth<Version>(text);
  readBoth<std::vector<Project>>(text);
  readBoth<std::vector<Platform>>(text);
  readBoth<std::optional<CodecFile>>(text);
  readBoth<vexlat::domain::Conf>(text);
  return 0;
}
