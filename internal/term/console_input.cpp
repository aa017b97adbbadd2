/*
 * Translates a batch of console records into the bytes an xterm would send. A first pass turns key
 * presses into pieces, each marked as text or not; a second joins them and wraps every run of two
 * or more text pieces in bracketed-paste markers. Runs are found within one call, while a high
 * surrogate waiting for its other half is carried over to the next, so one translator must see a
 * console's records in order.
 */
#include "internal/term/console_input.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "internal/sys/utf8.hpp"

namespace term {
namespace {

constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr char32_t kReplacement = 0xFFFD;

// What one key press gives; `text` marks a character that may belong to a paste.
struct Piece {
  std::string bytes;
  bool text = false;
};

void appendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, sys::EncodeUtf8(static_cast<std::int32_t>(cp), bytes));
}

// The xterm code of a key sent as CSI n ~ (F1–F12 as the tilde codes rxvt and
// xterm share), or a CSI letter.
struct NamedKey {
  int code = 1;
  char final = '~';
};

std::optional<NamedKey> namedKey(std::uint16_t key) {
  switch (key) {
    case vk::kUp: return NamedKey{1, 'A'};
    case vk::kDown: return NamedKey{1, 'B'};
    case vk::kRight: return NamedKey{1, 'C'};
    case vk::kLeft: return NamedKey{1, 'D'};
    case vk::kHome: return NamedKey{1, 'H'};
    case vk::kEnd: return NamedKey{1, 'F'};
    case vk::kInsert: return NamedKey{2, '~'};
    case vk::kDelete: return NamedKey{3, '~'};
    case vk::kPrior: return NamedKey{5, '~'};
    case vk::kNext: return NamedKey{6, '~'};
    default: break;
  }
  if (key >= vk::kF1 && key <= vk::kF12) {
    // A table because the codes have gaps: F5 is 15 but F6 is 17, and F10 is 21 but F11 is 23.
    static constexpr int codes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    return NamedKey{codes[key - vk::kF1], '~'};
  }
  return std::nullopt;
}

std::string namedSequence(NamedKey key, bool shift, bool alt, bool ctrl) {
  // The parameter is 1 plus a bit for each modifier, and is left out when it would be 1. Up is ESC
  // [ A, Ctrl+Up is ESC [ 1 ; 5 A and Alt+F12 is ESC [ 24 ; 3 ~. A letter form needs the leading 1
  // because the modifier is the second parameter.
  const int modifier = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
  std::string out = "\x1b[";
  if (key.final == '~') {
    out += std::to_string(key.code);
    if (modifier > 1) out += ";" + std::to_string(modifier);
  } else if (modifier > 1) {
    out += "1;" + std::to_string(modifier);
  }
  out += key.final;
  return out;
}

}  // namespace

ConsoleInput ConsoleInputTranslator::Translate(std::span<const ConsoleRecord> records) {
  ConsoleInput result;
  std::vector<Piece> pieces;
  // A character, after joining a surrogate pair; a lone half becomes U+FFFD.
  auto character = [&](char16_t unit) -> std::optional<char32_t> {
    // A high half gives no character yet, so the caller skips the record until the low half comes,
    // perhaps in a later call. If another high half was already waiting, that one is given up as
    // U+FFFD and the new one takes its place.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::optional<char32_t> dangling;
      if (highSurrogate_ != 0) dangling = kReplacement;
      highSurrogate_ = unit;
      return dangling;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (highSurrogate_ == 0) return kReplacement;
      // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      char32_t cp = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
      highSurrogate_ = 0;
      return cp;
    }
    // Two characters are due here but only one can be returned, so the replacement goes straight
    // into `pieces`, ahead of the one the caller adds.
    if (highSurrogate_ != 0) {
      highSurrogate_ = 0;
      pieces.push_back(Piece{"\xEF\xBF\xBD", true});
    }
    return unit;
  };

  for (const ConsoleRecord& record : records) {
    if (record.kind == ConsoleRecord::Kind::Resize) result.resized = true;
    if (record.kind != ConsoleRecord::Kind::Key) continue;
    // A character typed as Alt and digits on the numeric pad comes with Alt's release.
    const bool altNumpad = !record.keyDown && record.virtualKey == vk::kMenu && record.unit != 0;
    if (!record.keyDown && !altNumpad) continue;

    const bool shift = (record.modifiers & kConsoleShift) != 0;
    bool alt = (record.modifiers & (kConsoleLeftAlt | kConsoleRightAlt)) != 0;
    bool ctrl = (record.modifiers & (kConsoleLeftCtrl | kConsoleRightCtrl)) != 0;
    // Ctrl+Alt with a control code keeps both modifiers: unit 0x03 still gives ESC and 0x03.
    if (altNumpad || (alt && ctrl && record.unit >= 0x20)) alt = ctrl = false;  // AltGr types its character
    const std::string altPrefix = alt ? "\x1b" : "";

    Piece piece;
    if (altNumpad) {
      auto cp = character(record.unit);
      if (!cp) continue;
      appendUtf8(piece.bytes, *cp);
      piece.text = true;
    } else if (auto named = namedKey(record.virtualKey)) {
      // Tested before `unit`, since these keys may carry no character. The piece is not text, so
      // it ends a run.
      piece.bytes = namedSequence(*named, shift, alt, ctrl);
    } else if (record.virtualKey == vk::kEscape) {
      piece.bytes = altPrefix + "\x1b";
    } else if (record.virtualKey == vk::kReturn) {
      piece.bytes = altPrefix + "\r";
      // Plain Enter counts as text so that pasted lines stay in one run.
      piece.text = !alt && !ctrl;
    } else if (record.virtualKey == vk::kBack) {
      piece.bytes = altPrefix + (ctrl ? "\x08" : "\x7f");
    } else if (record.virtualKey == vk::kTab) {
      piece.bytes = shift ? "\x1b[Z" : altPrefix + "\t";
      piece.text = !shift && !alt && !ctrl;
    } else if (record.unit == 0) {
      // Ctrl with a key the console gave no character for.
      if (!ctrl) continue;
      // A letter's virtual key equals its upper-case ASCII code, so C gives 'C' - 'A' + 1 = 3.
      if (record.virtualKey >= 'A' && record.virtualKey <= 'Z') {
        piece.bytes = altPrefix + static_cast<char>(record.virtualKey - 'A' + 1);
      } else if (record.virtualKey == vk::kSpace || record.virtualKey == '2') {
        // The counted constructor is needed because a "\0" literal would convert to an empty
        // string.
        piece.bytes = altPrefix + std::string(1, '\0');
      } else {
        continue;
      }
    } else if (record.unit < 0x20 || record.unit == 0x7F) {
      piece.bytes = altPrefix + static_cast<char>(record.unit);
    } else {
      auto cp = character(record.unit);
      if (!cp) continue;
      piece.bytes = altPrefix;
      appendUtf8(piece.bytes, *cp);
      piece.text = !alt;
    }
    // A key held down repeats: typing, not a paste.
    if (record.repeat > 1) piece.text = false;
    // A repeat count of 0 still gives one piece.
    for (int i = 0; i < (record.repeat > 1 ? record.repeat : 1); ++i) pieces.push_back(piece);
  }

  // Runs of two or more characters are pasted text.
  for (std::size_t i = 0; i < pieces.size();) {
    std::size_t end = i;
    while (end < pieces.size() && pieces[end].text) ++end;
    if (end - i >= 2) {
      result.bytes += kPasteStart;
      for (std::size_t k = i; k < end; ++k) result.bytes += pieces[k].bytes;
      result.bytes += kPasteEnd;
      i = end;
      continue;
    }
    // A piece that is not text leaves `end` at `i`; stepping over it keeps the loop moving. A lone
    // character has `end` at i + 1 already and goes out without markers, as typing.
    if (end == i) end = i + 1;
    for (std::size_t k = i; k < end; ++k) result.bytes += pieces[k].bytes;
    i = end;
  }
  return result;
}

}  // namespace term
