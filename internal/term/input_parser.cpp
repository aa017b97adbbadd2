/*
 * Decodes terminal input bytes into named keys. New bytes join buffer_, and a loop takes one key
 * or sequence at a time from its front; a decoder returns how many bytes it used, or 0 to wait for
 * more. The final flag, set once the timeout has passed, forbids that wait, so held bytes become
 * keys or are dropped. A paste start marker sets inPaste_, which sends the following bytes to
 * paste_ until the paste closes and key decoding resumes on what remains.
 */
#include "internal/term/input_parser.hpp"

#include <array>
#include <charconv>
#include <optional>

#include "internal/sys/utf8.hpp"

namespace term {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
// Longer control sequences are not keys; give up on them rather than buffer forever.
constexpr std::size_t kMaxSequence = 64;

// Expects a byte below 0x20 or 0x7F; ESC must not come here, as parseOne sends it to parseEscape
// first. The default counts from 'a', so 0x03 gives 'a' + 3 - 1, "ctrl+c". The codes listed by
// hand either have their own key or fall outside a to z.
std::string controlName(unsigned char c) {
  switch (c) {
    case 0x00: return "ctrl+@";
    case 0x09: return "tab";
    case 0x0D: return "enter";
    case 0x1C: return "ctrl+\\";
    case 0x1D: return "ctrl+]";
    case 0x1E: return "ctrl+^";
    case 0x1F: return "ctrl+_";
    case 0x7F: return "backspace";
    default: return std::string("ctrl+") + static_cast<char>('a' + c - 1);
  }
}

// How many bytes to wait for after a lead byte: the decoder reads whole sequences only.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // continuation byte, overlong lead or out of range
}

// xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
std::string modifierPrefix(int param) {
  // A missing parameter arrives as -1 and gives no prefix. For 6 the bits are 5, ctrl and shift,
  // so the result is "ctrl+shift+".
  if (param <= 1) return {};
  int bits = param - 1;
  std::string out;
  if (bits & (2 | 8)) out += "alt+";
  if (bits & 4) out += "ctrl+";
  if (bits & 1) out += "shift+";
  return out;
}

// Splits at semicolons and keeps empty fields as -1: "" gives {-1}, "1;5" gives {1, 5}. An empty
// result means a field was not a plain number or overflowed int, so a caller must check for it
// before reading the first element.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  std::size_t start = 0;
  // The <= lets a trailing semicolon yield one more missing field: "1;" gives {1, -1}.
  while (start <= params.size()) {
    std::size_t end = params.find(';', start);
    if (end == std::string_view::npos) end = params.size();
    std::string_view part = params.substr(start, end - start);
    int value = -1;  // missing
    if (!part.empty()) {
      auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
      if (ec != std::errc{} || p != part.data() + part.size()) return {};
    }
    out.push_back(value);
    start = end + 1;
  }
  return out;
}

std::optional<std::string> tildeKey(int code) {
  switch (code) {
    case 1: case 7: return "home";
    case 2: return "insert";
    case 3: return "delete";
    case 4: case 8: return "end";
    case 5: return "pgup";
    case 6: return "pgdown";
    case 11: return "f1";
    case 12: return "f2";
    case 13: return "f3";
    case 14: return "f4";
    case 15: return "f5";
    case 17: return "f6";
    case 18: return "f7";
    case 19: return "f8";
    case 20: return "f9";
    case 21: return "f10";
    case 23: return "f11";
    case 24: return "f12";
    default: return std::nullopt;
  }
}

std::optional<std::string> letterKey(char final) {
  switch (final) {
    case 'A': return "up";
    case 'B': return "down";
    case 'C': return "right";
    case 'D': return "left";
    case 'H': return "home";
    case 'F': return "end";
    case 'P': return "f1";
    case 'Q': return "f2";
    case 'R': return "f3";
    case 'S': return "f4";
    default: return std::nullopt;
  }
}

// The key a complete CSI sequence stands for; nothing for replies, mouse and
// focus reports and anything unknown.
std::optional<std::string> csiKey(std::string_view params, char final) {
  if (!params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?'))
    return std::nullopt;
  std::vector<int> n = numbers(params);
  if (n.empty() || n.size() > 2) return std::nullopt;
  int modifier = n.size() == 2 ? n[1] : -1;
  if (final == 'Z' && params.empty()) return "shift+tab";
  if (final >= 'a' && final <= 'd' && params.empty()) {  // rxvt shift+arrows
    static constexpr std::array<const char*, 4> arrows = {"up", "down", "right", "left"};
    return std::string("shift+") + arrows[static_cast<std::size_t>(final - 'a')];
  }
  if (final == '~' || final == '^' || final == '@' || final == '$') {
    auto key = tildeKey(n[0]);
    if (!key) return std::nullopt;
    std::string prefix = modifierPrefix(modifier);
    // rxvt puts the modifier in the final byte, so it replaces any prefix from a second parameter:
    // "3^" is ctrl+delete.
    if (final == '^') prefix = "ctrl+";         // rxvt
    if (final == '@') prefix = "ctrl+shift+";   // rxvt
    if (final == '$') prefix = "shift+";        // rxvt
    return prefix + *key;
  }
  if (auto key = letterKey(final)) {
    // A first parameter above 1 marks no key: without this check a cursor report such as "12;40R"
    // would come out as f3 with modifiers.
    if (n[0] > 1 || (n[0] == -1 && n.size() == 2)) return std::nullopt;
    return modifierPrefix(modifier) + *key;
  }
  return std::nullopt;
}

// The inner sequence may already carry alt: ESC ESC [1;3A decodes inside to "alt+up", which must
// not become "alt+alt+up".
std::string withAlt(std::string name) {
  if (name.rfind("alt+", 0) == 0) return name;
  return "alt+" + name;
}

}  // namespace

std::vector<KeyMsg> InputParser::Feed(std::string_view bytes) {
  std::vector<KeyMsg> out;
  buffer_.append(bytes);
  parse(out, false);
  return out;
}

std::vector<KeyMsg> InputParser::Flush(std::chrono::nanoseconds elapsed) {
  std::vector<KeyMsg> out;
  const auto delay = FlushDelay();
  if (!delay || elapsed < *delay) return out;
  if (inPaste_) {
    paste_ += buffer_;  // a held start of the end marker belongs to the paste
    buffer_.clear();
    closePaste(out);
    return out;
  }
  parse(out, true);
  return out;
}

std::optional<std::chrono::milliseconds> InputParser::FlushDelay() const {
  // Tested before buffer_, since an open paste may also hold the first bytes of an end marker
  // there and must wait the longer time.
  if (inPaste_) return kPasteTimeout;
  if (!buffer_.empty()) return kEscTimeout;
  return std::nullopt;
}

void InputParser::closePaste(std::vector<KeyMsg>& out) {
  out.push_back(KeyMsg{"[" + paste_ + "]"});
  paste_.clear();
  inPaste_ = false;
}

void InputParser::feedPaste(std::vector<KeyMsg>& out) {
  // paste_ does not exceed kMaxPaste while the paste is open, so this subtraction cannot wrap
  // around.
  const std::size_t room = kMaxPaste - paste_.size();
  const std::size_t end = buffer_.find(kPasteEnd);
  // A marker right at the bound still counts; with one further on, the size limit below ends the
  // paste before the marker is reached.
  if (end != std::string::npos && end <= room) {
    paste_.append(buffer_, 0, end);
    buffer_.erase(0, end + kPasteEnd.size());
    closePaste(out);
    return;
  }
  std::size_t take = end;
  if (end == std::string::npos) {
    // Keep a tail that may be the start of the end marker split across reads.
    std::size_t keep = 0;
    // Longest first, at most 5 of the marker's 6 bytes: for "abc" ESC "[2" keep is 3 and "abc" is
    // taken. Moving those 3 bytes to paste_ would hide the marker when its rest arrives.
    for (std::size_t k = std::min(buffer_.size(), kPasteEnd.size() - 1); k > 0; --k) {
      if (buffer_.compare(buffer_.size() - k, k, kPasteEnd, 0, k) == 0) {
        keep = k;
        break;
      }
    }
    take = buffer_.size() - keep;
  }
  if (take > room) {
    // Full: the paste ends here and the bytes after it are keys again.
    paste_.append(buffer_, 0, room);
    buffer_.erase(0, room);
    closePaste(out);
    return;
  }
  paste_.append(buffer_, 0, take);
  buffer_.erase(0, take);
}

void InputParser::parse(std::vector<KeyMsg>& out, bool final) {
  std::size_t pos = 0;
  while (true) {
    if (inPaste_) {
      // feedPaste reads buffer_ from its start, so the bytes already decoded, the start marker
      // among them, must go first.
      buffer_.erase(0, pos);
      pos = 0;
      feedPaste(out);
      if (inPaste_) return;
      continue;
    }
    if (pos >= buffer_.size()) break;
    std::size_t n = parseOne(std::string_view(buffer_).substr(pos), final, out);
    if (n == 0) break;
    pos += n;
  }
  buffer_.erase(0, pos);
}

std::size_t InputParser::parseOne(std::string_view in, bool final, std::vector<KeyMsg>& out) {
  auto c = static_cast<unsigned char>(in[0]);
  if (c == static_cast<unsigned char>(kEsc)) return parseEscape(in, final, out);
  if (c < 0x20 || c == 0x7F) {
    out.push_back(KeyMsg{controlName(c)});
    return 1;
  }
  if (c < 0x80) {
    out.push_back(KeyMsg{std::string(1, static_cast<char>(c))});
    return 1;
  }
  std::size_t len = utf8Length(c);
  if (len == 0) return 1;  // stray byte: dropped
  for (std::size_t i = 1; i < len && i < in.size(); ++i) {
    auto b = static_cast<unsigned char>(in[i]);
    // The bytes after the lead are looked at again: for E2 82 q the lead goes here, 82 goes as a
    // stray byte and q is still a key.
    if (b < 0x80 || b > 0xBF) return 1;  // broken sequence: drop its lead
  }
  if (in.size() < len) return final ? 1 : 0;
  const sys::Utf8Char decoded = sys::DecodeUtf8(in.substr(0, len));
  // Also drops C1 controls: C2 9B is U+009B, the one-character form of CSI. Its 9B then goes as a
  // stray byte.
  if (decoded.length != len || (decoded.codePoint >= 0x80 && decoded.codePoint <= 0x9F)) return 1;
  out.push_back(KeyMsg{std::string(in.substr(0, len))});
  return len;
}

std::size_t InputParser::parseEscape(std::string_view in, bool final, std::vector<KeyMsg>& out) {
  if (in.size() == 1) {
    if (!final) return 0;
    out.push_back(KeyMsg{"esc"});
    return 1;
  }
  const char kind = in[1];

  if (kind == '[') {
    // Linux console F1–F5: ESC [ [ A..E
    if (in.size() >= 3 && in[2] == '[') {
      if (in.size() < 4) return final ? in.size() : 0;
      if (in[3] >= 'A' && in[3] <= 'E') out.push_back(KeyMsg{"f" + std::to_string(in[3] - 'A' + 1)});
      return 4;
    }
    std::size_t i = 2;
    for (; i < in.size(); ++i) {
      auto b = static_cast<unsigned char>(in[i]);
      // '$' lies in the intermediate range, so it ends the sequence only when it follows a digit:
      // ESC [3$ is shift+delete.
      if (b == '$' && i > 2 && in[i - 1] >= '0' && in[i - 1] <= '9') break;  // rxvt shift+key
      if (b >= 0x40 && b <= 0x7E) break;                                     // final byte
      if (b < 0x20 || b > 0x3F) return i;  // broken sequence: drop it, keep the stray byte
    }
    if (i >= in.size()) {
      if (!final && in.size() < kMaxSequence) return 0;
      if (in.size() == 2) {
        out.push_back(KeyMsg{"alt+["});
        return 2;
      }
      return in.size();  // unfinished (or absurdly long) sequence: dropped whole
    }
    std::string_view seq = in.substr(0, i + 1);
    if (seq == kPasteStart) {
      inPaste_ = true;
      paste_.clear();
      return seq.size();
    }
    // X10 mouse report: three raw bytes follow.
    if (seq == "\x1b[M") {
      // The three bytes may be printable, so all six are taken together; otherwise they would come
      // out as keys.
      if (in.size() < 6) return final ? in.size() : 0;
      return 6;
    }
    std::string_view params = in.substr(2, i - 2);
    bool intermediates = false;
    for (char p : params)
      if (static_cast<unsigned char>(p) < 0x30) intermediates = true;
    if (!intermediates) {
      if (auto key = csiKey(params, in[i])) out.push_back(KeyMsg{*key});
    }
    return seq.size();
  }

  if (kind == 'O') {
    if (in.size() < 3) {
      if (!final) return 0;
      out.push_back(KeyMsg{"alt+O"});
      return 2;
    }
    char k = in[2];
    auto b = static_cast<unsigned char>(k);
    if (k >= '2' && k <= '9') {  // old xterm: a modifier before the key, ESC O 5 A
      if (in.size() < 4) {
        if (!final) return 0;
        out.push_back(KeyMsg{"alt+O"});
        return 2;
      }
      if (auto key = letterKey(in[3])) out.push_back(KeyMsg{modifierPrefix(k - '0') + *key});
      return 4;
    }
    // Not a possible final byte, so ESC O was Alt with O and the third byte is decoded afresh.
    if (b < 0x40 || b > 0x7E) {
      out.push_back(KeyMsg{"alt+O"});
      return 2;
    }
    if (auto key = letterKey(k)) {
      out.push_back(KeyMsg{*key});
    } else if (k >= 'a' && k <= 'd') {  // rxvt ctrl+arrows
      static constexpr std::array<const char*, 4> arrows = {"up", "down", "right", "left"};
      out.push_back(KeyMsg{std::string("ctrl+") + arrows[static_cast<std::size_t>(k - 'a')]});
    } else if (k == 'M') {
      out.push_back(KeyMsg{"enter"});  // keypad Enter
    }
    return 3;
  }

  if (kind == kEsc) {
    // ESC ESC [ ... or ESC ESC O ...: Alt with a sequence key.
    if (in.size() == 2) {
      if (!final) return 0;
      out.push_back(KeyMsg{"esc"});
      return 1;
    }
    if (in[2] == '[' || in[2] == 'O') {
      std::vector<KeyMsg> inner;
      // The inner call sees '[' or 'O' after its ESC, so it recurses no further; the 1 added to n
      // below is the outer ESC.
      std::size_t n = parseEscape(in.substr(1), final, inner);
      if (n == 0) return 0;
      for (auto& key : inner) out.push_back(KeyMsg{withAlt(std::move(key.name))});
      return n + 1;
    }
    // The second ESC stays for the next round: ESC ESC q gives "esc", then "alt+q".
    out.push_back(KeyMsg{"esc"});
    return 1;
  }

  // Alt with a plain key: ESC then the key's own bytes.
  std::vector<KeyMsg> inner;
  std::size_t n = parseOne(in.substr(1), final, inner);
  // Waits for the rest of a UTF-8 character, keeping ESC with it so that alt is not lost.
  if (n == 0) return 0;
  for (auto& key : inner) out.push_back(KeyMsg{withAlt(std::move(key.name))});
  return n + 1;
}

}  // namespace term
