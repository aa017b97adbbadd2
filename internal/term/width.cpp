#include "internal/term/width.hpp"

#include <utf8proc.h>

#include <type_traits>

#include "internal/sys/utf8.hpp"

namespace term {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kEsc = '\x1b';

// Decodes one code point; invalid input consumes one byte and yields U+FFFD.
std::size_t decode(std::string_view text, std::size_t pos, char32_t& cp) {
  const sys::Utf8Char c = sys::DecodeUtf8(text, pos);
  if (c.length == 0) {
    cp = kReplacement;
    return 1;
  }
  cp = static_cast<char32_t>(c.codePoint);
  return c.length;
}

bool isRegionalIndicator(char32_t cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

bool isPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

// What a piece of text is: an escape sequence, one grapheme cluster, or a run
// of printable ASCII characters, each of which is a cluster one cell wide.
enum class Piece { Escape, Cluster, Ascii };

// The printable ASCII characters from `pos` on that are clusters of their own:
// one followed by a non-ASCII byte may take a combining mark, so it is left to
// the cluster walk. The common case of a screen's text, measured by its length
// without decoding it.
std::size_t asciiRun(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && isPrintableAscii(text[end])) ++end;
  if (end < text.size() && end > pos && static_cast<unsigned char>(text[end]) >= 0x80) --end;
  return end - pos;
}

// Calls fn(text, piece) for every escape sequence, run of ASCII and grapheme
// cluster in order; a fn that returns bool stops the walk by returning false.
template <class Fn>
void forEachPiece(std::string_view text, Fn&& fn) {
  auto call = [&fn](std::string_view text, Piece piece) {
    if constexpr (std::is_same_v<std::invoke_result_t<Fn&, std::string_view, Piece>, bool>) {
      return fn(text, piece);
    } else {
      fn(text, piece);
      return true;
    }
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == kEsc) {
      std::size_t len = EscapeLength(text.substr(pos));
      if (len == 0) len = text.size() - pos;  // an unfinished sequence swallows the rest
      if (!call(text.substr(pos, len), Piece::Escape)) return;
      pos += len;
      continue;
    }
    if (const std::size_t run = asciiRun(text, pos); run > 0) {
      if (!call(text.substr(pos, run), Piece::Ascii)) return;
      pos += run;
      continue;
    }
    std::size_t start = pos;
    char32_t cp = 0;
    pos += decode(text, pos, cp);
    utf8proc_int32_t state = 0;
    char32_t prev = cp;
    while (pos < text.size() && text[pos] != kEsc) {
      char32_t next = 0;
      std::size_t n = decode(text, pos, next);
      if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev),
                                           static_cast<utf8proc_int32_t>(next), &state))
        break;
      pos += n;
      prev = next;
    }
    if (!call(text.substr(start, pos - start), Piece::Cluster)) return;
  }
}

}  // namespace

std::size_t EscapeLength(std::string_view text) {
  if (text.size() < 2) return 0;
  unsigned char kind = static_cast<unsigned char>(text[1]);
  if (kind == '[') {
    for (std::size_t i = 2; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c >= 0x40 && c <= 0x7E) return i + 1;
      if (c < 0x20 || c > 0x7E) return i;  // broken sequence: ends before the stray byte
    }
    return 0;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
    for (std::size_t i = 2; i < text.size(); ++i) {
      if (text[i] == '\a') return i + 1;
      if (text[i] == kEsc && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
    }
    return 0;
  }
  return 2;
}

int ClusterWidth(std::string_view cluster) {
  int width = 0;
  bool first = true;
  std::size_t pos = 0;
  while (pos < cluster.size()) {
    char32_t cp = 0;
    pos += decode(cluster, pos, cp);
    if (cp == 0xFE0F) return 2;  // emoji presentation selector
    if (first) {
      if (isRegionalIndicator(cp)) return 2;
      width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
      if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) width = 0;
      first = false;
    } else if (width == 0) {
      // A cluster that starts with a zero-width code point takes the width of what follows.
      width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
    }
  }
  return width < 0 ? 0 : width;
}

int StringWidth(std::string_view text) {
  int width = 0;
  forEachPiece(text, [&](std::string_view piece, Piece kind) {
    if (kind == Piece::Ascii) width += static_cast<int>(piece.size());
    if (kind == Piece::Cluster) width += ClusterWidth(piece);
  });
  return width;
}

std::string TruncateToWidth(std::string_view line, int width) {
  std::string out;
  out.reserve(line.size());
  int used = 0;
  bool cut = false;
  forEachPiece(line, [&](std::string_view piece, Piece kind) {
    if (kind == Piece::Escape) {
      out.append(piece);
      return;
    }
    if (cut) return;
    const int w = kind == Piece::Ascii ? static_cast<int>(piece.size()) : ClusterWidth(piece);
    if (used + w > width) {
      cut = true;
      // A run of ASCII is cut inside: each of its characters is a cluster.
      if (kind == Piece::Ascii && used < width) {
        out.append(piece.substr(0, static_cast<std::size_t>(width - used)));
        used = width;
      }
      return;
    }
    used += w;
    out.append(piece);
  });
  return out;
}

std::vector<std::string> SplitClusters(std::string_view text, std::size_t limit) {
  std::vector<std::string> out;
  if (limit == 0) return out;
  forEachPiece(text, [&](std::string_view piece, Piece kind) {
    if (kind == Piece::Escape) return true;
    if (kind == Piece::Ascii) {
      for (std::size_t i = 0; i < piece.size() && out.size() < limit; ++i) out.emplace_back(1, piece[i]);
      return out.size() < limit;
    }
    // Re-encode so that invalid bytes show as U+FFFD rather than raw garbage.
    std::string cluster;
    std::size_t pos = 0;
    while (pos < piece.size()) {
      char32_t cp = 0;
      std::size_t n = decode(piece, pos, cp);
      if (cp == kReplacement && n == 1 && static_cast<unsigned char>(piece[pos]) >= 0x80) {
        cluster += "\xEF\xBF\xBD";
      } else {
        cluster.append(piece.substr(pos, n));
      }
      pos += n;
    }
    out.push_back(std::move(cluster));
    return out.size() < limit;
  });
  return out;
}

}  // namespace term
