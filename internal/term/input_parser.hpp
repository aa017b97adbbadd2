#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "internal/term/messages.hpp"

namespace term {

// Turns terminal input bytes into key messages. Pure: no reads, no clock of its
// own. Feed() decodes what is complete and keeps an unfinished sequence;
// Flush(elapsed) is called with the time since the last Feed and gives up on a
// lone ESC (→ "esc") or an unfinished sequence once kEscTimeout has passed.
// Inside a bracketed paste nothing times out.
class InputParser {
 public:
  static constexpr std::chrono::milliseconds kEscTimeout{50};

  std::vector<KeyMsg> Feed(std::string_view bytes);
  std::vector<KeyMsg> Flush(std::chrono::nanoseconds elapsed);

  // Whether bytes are held that a later Flush may turn into keys.
  bool Pending() const { return !inPaste_ && !buffer_.empty(); }

 private:
  void parse(std::vector<KeyMsg>& out, bool final);
  std::size_t parseOne(std::string_view in, bool final, std::vector<KeyMsg>& out);
  std::size_t parseEscape(std::string_view in, bool final, std::vector<KeyMsg>& out);
  void feedPaste(std::vector<KeyMsg>& out);

  std::string buffer_;
  bool inPaste_ = false;
  std::string paste_;
};

}  // namespace term
