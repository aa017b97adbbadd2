#include "internal/core/network/answer.hpp"

#include <string_view>

namespace vexlat::network {

namespace {

// Shorter texts are read the ordinary way; the saving only matters for long ones.
constexpr std::size_t minElidedLength = 4096;

struct Span {
  std::size_t begin = 0;  // first byte of the text between the quotes
  std::size_t end = 0;    // the closing quote
};

// Printable ASCII only; written as one pass without early exit so it vectorises.
bool printableAscii(std::string_view text) {
  unsigned bad = 0;
  for (unsigned char c : text) bad |= static_cast<unsigned>(c < 0x20) | static_cast<unsigned>(c > 0x7e);
  return bad == 0;
}

// The longest string literal of at least minElidedLength bytes made only of
// printable ASCII without escapes: such a literal reads as exactly its bytes.
// Literal bounds are found the way a JSON lexer finds them; where the text is
// not JSON the reader fails on it either way.
std::optional<Span> longPlainLiteral(std::string_view text) {
  std::optional<Span> best;
  std::size_t i = 0;
  while ((i = text.find('"', i)) != std::string_view::npos) {
    std::size_t j = text.find('"', i + 1);
    if (j == std::string_view::npos) break;
    const bool hasEscape = text.substr(i + 1, j - i - 1).find('\\') != std::string_view::npos;
    if (hasEscape) {
      // Rare (escapes sit in short texts): walk the escapes to the real closing quote.
      j = i + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      if (j >= text.size()) break;
    }
    const std::size_t length = j - i - 1;
    if (!hasEscape && length >= minElidedLength && (!best || length > best->end - best->begin) &&
        printableAscii(text.substr(i + 1, length))) {
      best = Span{i + 1, j};
    }
    i = j + 1;
  }
  return best;
}

std::string withMarker(std::string_view body, Span span, std::string_view marker) {
  std::string text;
  text.reserve(body.size() - (span.end - span.begin) + marker.size());
  text.append(body.substr(0, span.begin)).append(marker).append(body.substr(span.end));
  return text;
}

// The text fields of the record, in a fixed order.
std::string* textField(domain::CodecFile& file, int index) {
  switch (index) {
    case 0: return &file.Filename;
    case 1: return &file.ContentType;
    default: return &file.Base64;
  }
}

}  // namespace

template <>
Result<std::optional<domain::CodecFile>> DecodeAnswer(std::string&& body) {
  using Answer = std::optional<domain::CodecFile>;
  const auto span = longPlainLiteral(body);
  if (!span) return domain::ReadFirstValue<Answer>(body);

  // The literal is read twice in small form, with two different stand-ins:
  // the one field that differs is the one that holds the literal.
  auto first = domain::ReadFirstValue<Answer>(withMarker(body, *span, "vexlat-elided-a"));
  // A failure is reported from the whole body, so that positions in the text are right.
  if (!first) return domain::ReadFirstValue<Answer>(body);
  if (!*first) return first;  // JSON null: the literal played no part
  auto second = domain::ReadFirstValue<Answer>(withMarker(body, *span, "vexlat-elided-b"));
  if (!second || !*second) return domain::ReadFirstValue<Answer>(body);
  int holder = -1;
  for (int i = 0; i < 3; ++i) {
    if (*textField(**first, i) == *textField(**second, i)) continue;
    if (holder != -1 || *textField(**first, i) != "vexlat-elided-a") return domain::ReadFirstValue<Answer>(body);
    holder = i;
  }
  if (holder == -1) return first;  // the literal sat in a member that is not read

  // Move the literal to the front of the body's own buffer and cut the rest.
  body.resize(span->end);
  body.erase(0, span->begin);
  *textField(**first, holder) = std::move(body);
  return first;
}

}  // namespace vexlat::network
