#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/term/messages.hpp"

namespace term {

// Turns terminal input bytes into key messages. Pure: no reads, no clock of its
// own. Feed() decodes what is complete and keeps an unfinished sequence;
// Flush(elapsed) is called with the time since the last Feed and gives up on a
// lone ESC (→ "esc") or an unfinished sequence once kEscTimeout has passed.
// A bracketed paste ends at its end marker, or, so that a stray start marker
// cannot swallow every later key, once it holds kMaxPaste bytes or input has
// paused for kPasteTimeout: what it held arrives as one paste key.
class InputParser {
 public:
  static constexpr std::chrono::milliseconds kEscTimeout{50};
  // Terminals send a paste in one go; over a slow link its pieces may lag, but
  // not by seconds.
  static constexpr std::chrono::milliseconds kPasteTimeout{2000};
  static constexpr std::size_t kMaxPaste = 8 << 20;

  std::vector<KeyMsg> Feed(std::string_view bytes);
  std::vector<KeyMsg> Flush(std::chrono::nanoseconds elapsed);

  // How long after the last Feed a Flush may turn what is held into keys:
  // kEscTimeout for an unfinished sequence, kPasteTimeout for an open paste;
  // nothing when nothing is held.
  std::optional<std::chrono::milliseconds> FlushDelay() const;

 private:
  void parse(std::vector<KeyMsg>& out, bool final);
  std::size_t parseOne(std::string_view in, bool final, std::vector<KeyMsg>& out);
  std::size_t parseEscape(std::string_view in, bool final, std::vector<KeyMsg>& out);
  void feedPaste(std::vector<KeyMsg>& out);
  void closePaste(std::vector<KeyMsg>& out);

  std::string buffer_;
  bool inPaste_ = false;
  std::string paste_;
};

}  // namespace term
