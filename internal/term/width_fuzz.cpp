// Arbitrary text through the width functions the renderer applies to every
// line: no crash, a cut never wider than asked, and a line that fits is kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/term/width.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int width = data[0] % 40;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int full = term::StringWidth(text);
  if (full < 0) std::abort();
  const std::string cut = term::TruncateToWidth(text, width);
  if (term::StringWidth(cut) > width) std::abort();
  if (full <= width && cut != text) std::abort();
  (void)term::SplitClusters(text);
  return 0;
}
