#include "internal/term/printable.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "internal/sys/utf8.hpp"

namespace term {
namespace {

enum class Kind {
  Text,
  Control,    // a terminal may act on it or misread it: shown as its bytes
  Invisible,  // shows nothing, or reorders or breaks the line: shown as its code point unless its place
              // makes it part of what is seen (Role)
};

// Where an invisible code point is part of what is seen; anywhere else it is escaped.
enum class Role {
  Alone,     // nowhere: bidi controls, zero-width spaces, the BOM, the Hangul fillers, ...
  Selector,  // a variation selector right after the visible character it selects a form of
  Joiner,    // ZWJ or ZWNJ inside an emoji or a word: after a visible character of its
             // grapheme cluster, before a letter, a mark or a pictograph
  Attached,  // the other ignorable marks (the grapheme joiner, Khmer's inherent vowels):
             // after a visible character of their cluster
  Tag,       // a tag of an emoji tag sequence (the flags of England, Scotland, Wales)
};

// One code point of the text, or one byte where the text is no valid UTF-8.
struct Unit {
  std::size_t pos;
  std::size_t size;
  Kind kind;
  utf8proc_int32_t codePoint;
};

bool isHangulFiller(utf8proc_int32_t cp) { return cp == 0x115F || cp == 0x1160 || cp == 0x3164 || cp == 0xFFA0; }

// Default_Ignorable_Code_Point: utf8proc's `ignorable` holds it for assigned code points only, so the
// unassigned ranges reserved as ignorable are written here.
bool isDefaultIgnorable(utf8proc_int32_t cp) {
  if (utf8proc_get_property(cp)->ignorable) return true;
  return cp == 0x2065 || (cp >= 0xFFF0 && cp <= 0xFFF8) || cp == 0xE0000 || (cp >= 0xE0002 && cp <= 0xE001F) ||
         (cp >= 0xE0080 && cp <= 0xE00FF) || (cp >= 0xE01F0 && cp <= 0xE0FFF);
}

// Ignorable code points (the Hangul fillers among them), format characters
// (Unicode category Cf: bidi controls, zero-width marks, the BOM) and the two
// Unicode line breaks: each shows nothing, or makes a name read other than it is.
bool isInvisible(utf8proc_int32_t cp) {
  return cp == 0x2028 || cp == 0x2029 || utf8proc_category(cp) == UTF8PROC_CATEGORY_CF || isDefaultIgnorable(cp);
}

Role roleOf(utf8proc_int32_t cp) {
  if (cp == 0x200C || cp == 0x200D) return Role::Joiner;
  if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) || (cp >= 0x180B && cp <= 0x180D) ||
      cp == 0x180F) {
    return Role::Selector;
  }
  if (cp >= 0xE0020 && cp <= 0xE007F) return Role::Tag;
  const auto category = utf8proc_category(cp);
  if (category >= UTF8PROC_CATEGORY_MN && category <= UTF8PROC_CATEGORY_ME) return Role::Attached;
  return Role::Alone;
}

// A letter, digit, punctuation mark or symbol that is not invisible: a base that shows.
bool isVisibleBase(const Unit& unit) {
  if (unit.kind != Kind::Text || unit.codePoint < 0) return false;
  const auto category = utf8proc_category(unit.codePoint);
  const bool letter = category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO;
  const bool other = category >= UTF8PROC_CATEGORY_ND && category <= UTF8PROC_CATEGORY_SO;
  return letter || other;
}

bool isPictograph(const Unit& unit) {
  return unit.kind == Kind::Text && unit.codePoint >= 0 &&
         utf8proc_get_property(unit.codePoint)->boundclass == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

// What a joiner may stand before: a letter or mark of a word, or the next pictograph of an emoji.
bool continuesAWord(const Unit& unit) {
  if (unit.kind != Kind::Text || unit.codePoint < 0) return false;
  const auto category = utf8proc_category(unit.codePoint);
  return (category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_ME) || isPictograph(unit);
}

Unit unitAt(std::string_view text, std::size_t pos) {
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) return {pos, 1, c < 0x20 || c == 0x7F ? Kind::Control : Kind::Text, c};
  const sys::Utf8Char decoded = sys::DecodeUtf8(text, pos);
  // The decoder refuses overlong forms, surrogates and truncated sequences: a
  // terminal that is not in UTF-8 mode would read such bytes as C1 controls.
  if (decoded.length == 0) return {pos, 1, Kind::Control, -1};
  const utf8proc_int32_t cp = decoded.codePoint;
  const Kind kind = cp <= 0x9F ? Kind::Control : isInvisible(cp) ? Kind::Invisible : Kind::Text;
  return {pos, decoded.length, kind, cp};
}

// The end of the emoji tag sequence whose tags start at `first`: tag letters
// and digits (U+E0020..U+E007E), then CANCEL TAG (U+E007F); `first` when there is none.
std::size_t tagSequenceEnd(const std::vector<Unit>& units, std::size_t first) {
  std::size_t i = first;
  while (i < units.size() && units[i].codePoint >= 0xE0020 && units[i].codePoint <= 0xE007E) ++i;
  if (i == first || i == units.size() || units[i].codePoint != 0xE007F) return first;
  return i + 1;
}

// Which invisible code points are part of what is seen, by their place in
// their grapheme cluster; every other unit keeps its kind.
std::vector<Unit> classify(std::string_view text) {
  std::vector<Unit> units;
  for (std::size_t pos = 0; pos < text.size();) {
    units.push_back(unitAt(text, pos));
    pos += units.back().size;
  }
  utf8proc_int32_t breakState = 0;
  utf8proc_int32_t previous = -1;  // the code point before, in the text as received; -1 after a control
  bool visibleInCluster = false;   // a visible base of this grapheme cluster was shown before
  bool afterVisible = false;       // the unit before was a visible base, shown
  std::size_t keptTagsEnd = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    Unit& unit = units[i];
    if (unit.kind == Kind::Control) {
      breakState = 0;
      previous = -1;
      visibleInCluster = afterVisible = false;
      continue;
    }
    const bool clusterStarts = previous < 0 || utf8proc_grapheme_break_stateful(previous, unit.codePoint, &breakState);
    previous = unit.codePoint;
    if (clusterStarts) visibleInCluster = false;
    if (unit.kind == Kind::Invisible && !isHangulFiller(unit.codePoint)) {
      bool shown = false;
      switch (roleOf(unit.codePoint)) {
        case Role::Alone:
          break;
        case Role::Selector:
          shown = afterVisible;
          break;
        case Role::Joiner:
          shown = visibleInCluster && i + 1 < units.size() && continuesAWord(units[i + 1]);
          break;
        case Role::Attached:
          shown = visibleInCluster;
          break;
        case Role::Tag:
          if (i > 0 && isPictograph(units[i - 1])) keptTagsEnd = std::max(keptTagsEnd, tagSequenceEnd(units, i));
          shown = i < keptTagsEnd;
          break;
      }
      if (shown) unit.kind = Kind::Text;
    }
    afterVisible = isVisibleBase(unit);
    visibleInCluster = visibleInCluster || afterVisible;
  }
  return units;
}

constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// \u{XXXX}: uppercase hexadecimal, at least four digits.
void appendCodePoint(utf8proc_int32_t cp, std::string& out) {
  int digits = 4;
  while (digits < 8 && (cp >> (4 * digits)) != 0) ++digits;
  out += "\\u{";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kUpperHex[(cp >> shift) & 0xF];
  out += '}';
}

// Printable ASCII alone needs no look at graphemes.
bool isPlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

template <class OnUnit>
std::string rewrite(std::string_view text, OnUnit onUnit) {
  if (isPlainAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (const Unit& unit : classify(text)) {
    const std::string_view bytes = text.substr(unit.pos, unit.size);
    if (unit.kind == Kind::Text) out.append(bytes);
    else onUnit(unit, bytes, out);
  }
  return out;
}

// Shorter values would blank out ordinary words.
constexpr std::size_t kLeastSecret = 4;

std::atomic<SecretsSource> secretsSource{nullptr};

// `text` with every secret written "***", the longest first where two start alike.
std::string withoutSecrets(std::string_view text) {
  const SecretsSource source = secretsSource.load(std::memory_order_acquire);
  if (source == nullptr) return std::string(text);
  std::vector<std::string> secrets = source();
  std::erase_if(secrets, [](const std::string& secret) { return secret.size() < kLeastSecret; });
  if (secrets.empty()) return std::string(text);
  std::ranges::sort(secrets, [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto found = std::ranges::find_if(
        secrets, [&](const std::string& secret) { return text.substr(at).starts_with(secret); });
    if (found == secrets.end()) {
      out.push_back(text[at++]);
      continue;
    }
    out += "***";
    at += found->size();
  }
  return out;
}

// "\r\n" and a bare "\r" as "\n": for text whose line breaks are kept.
std::string withLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r') {
      out.push_back(text[at]);
    } else if (at + 1 == text.size() || text[at + 1] != '\n') {
      out.push_back('\n');
    }
  }
  return out;
}

// Every second "#" or ":" of a run escaped, so that no CI marker stands whole.
// Escapes written before end in a hexadecimal digit, so they start no run.
std::string withoutMarkers(std::string text) {
  if (text.find("##") == std::string::npos && text.find("::") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if ((c == '#' || c == ':') && !out.empty() && out.back() == c) {
      out += c == '#' ? "\\x23" : "\\x3a";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view text, LineBreaks lineBreaks) {
  std::string hidden = withoutSecrets(text);
  if (lineBreaks == LineBreaks::Keep) hidden = withLineFeeds(hidden);
  return withoutMarkers(rewrite(hidden, [lineBreaks](const Unit& unit, std::string_view bytes, std::string& out) {
    if (bytes == "\n" && lineBreaks == LineBreaks::Keep) {
      out += '\n';
      return;
    }
    if (unit.kind == Kind::Invisible) {
      appendCodePoint(unit.codePoint, out);
      return;
    }
    for (unsigned char c : bytes) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }));
}

void SetSecretsSource(SecretsSource source) { secretsSource.store(source, std::memory_order_release); }

std::string WithoutControls(std::string_view text) {
  return rewrite(text, [](const Unit&, std::string_view, std::string&) {});
}

}  // namespace term
