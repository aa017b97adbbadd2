#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace term {

// The fields of one console input record that keys are made of, copied out of
// the system's record so that the translation below stays pure and is tested
// on every system.
struct ConsoleRecord {
  enum class Kind { Key, Resize, Other };
  Kind kind = Kind::Other;
  bool keyDown = false;
  std::uint16_t repeat = 1;
  std::uint16_t virtualKey = 0;
  char16_t unit = 0;            // the UTF-16 code unit the key typed; 0 for none
  std::uint32_t modifiers = 0;  // the control-key state's bits below
};

// The control-key state's bits as the console reports them.
inline constexpr std::uint32_t kConsoleRightAlt = 0x0001;
inline constexpr std::uint32_t kConsoleLeftAlt = 0x0002;
inline constexpr std::uint32_t kConsoleRightCtrl = 0x0004;
inline constexpr std::uint32_t kConsoleLeftCtrl = 0x0008;
inline constexpr std::uint32_t kConsoleShift = 0x0010;

// The virtual keys the translation names.
namespace vk {
inline constexpr std::uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kMenu = 0x12, kEscape = 0x1B,
                               kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
                               kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D,
                               kDelete = 0x2E, kF1 = 0x70, kF12 = 0x7B;
}  // namespace vk

struct ConsoleInput {
  std::string bytes;     // what a terminal would have sent, for InputParser::Feed
  bool resized = false;  // a buffer-size event came: the window's size is to be read again
};

// Turns console input records into the bytes the input parser reads, as an
// xterm would send them: arrows and the other named keys as CSI sequences,
// Escape, Enter as CR, Backspace as DEL, Ctrl+letters as control bytes, Alt as
// an ESC prefix (AltGr, which the console reports as Ctrl+Alt, types its
// character plainly), text as UTF-8 with surrogate pairs joined, also across
// reads. Key releases are ignored, except the Alt release that carries a
// character typed on the numeric pad. Several characters in a row within one
// read are pasted text, not typing: they go between bracketed-paste markers,
// so that a pasted "q" never acts as a key.
class ConsoleInputTranslator {
 public:
  ConsoleInput Translate(std::span<const ConsoleRecord> records);

 private:
  char16_t highSurrogate_ = 0;
};

}  // namespace term
