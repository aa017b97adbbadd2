// Feeds arbitrary bytes to the key decoder in reads split where the input's
// first byte says, with flushes in between, and checks what comes out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "internal/term/input_parser.hpp"

namespace {

void check(const std::vector<term::KeyMsg>& keys) {
  for (const auto& key : keys) {
    // Every key has a name; a name never carries a raw ESC unless it is a paste.
    if (key.name.empty()) std::abort();
    bool paste = key.name.size() >= 2 && key.name.front() == '[' && key.name.back() == ']';
    if (!paste && key.name.find('\x1b') != std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 16;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  term::InputParser parser;
  for (std::size_t pos = 0; pos < bytes.size(); pos += step) {
    check(parser.Feed(bytes.substr(pos, step)));
    if ((pos / step) % 3 == 2) check(parser.Flush(term::InputParser::kEscTimeout));
  }
  check(parser.Flush(term::InputParser::kEscTimeout));
  check(parser.Flush(term::InputParser::kPasteTimeout));
  if (parser.FlushDelay()) std::abort();  // after the flushes nothing may be held, an open paste included
  return 0;
}
