#include "internal/core/domain/json_events.hpp"

#include <nlohmann/json.hpp>

#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

#include "internal/core/domain/json_repair.hpp"

namespace vexlat::domain {
namespace {

using Json = nlohmann::json;

// Deeper nesting than any record needs is refused.
constexpr size_t kMaxDepth = 256;

// The reader's error quotes at most this many bytes of the token it was reading,
// and no error text grows beyond kMaxError.
constexpr size_t kMaxQuoted = 80;
constexpr size_t kMaxError = 1024;

// Strings at least this long are taken straight from the input (see Elider).
constexpr size_t kElideFrom = 4096;

struct Span {
  size_t at = 0;
  size_t size = 0;
};

// Bytes checked at once when skipping the body of a long string.
constexpr size_t kBlock = 32;

// True when no byte of the block ends a plain string body (a quote, a
// backslash or a control character); one pass without early exit so it vectorises.
bool plainBlock(const char* block) {
  unsigned stop = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    auto b = static_cast<unsigned char>(block[i]);
    stop |= static_cast<unsigned>(b == '"') | static_cast<unsigned>(b == '\\') | static_cast<unsigned>(b < 0x20);
  }
  return stop == 0;
}

// The library's lexer keeps two copies of every token it reads (the value and
// the raw text for its messages), which for a service answer carrying a file of
// many megabytes would triple the memory. The elider hands the lexer long
// strings without escapes as "" and records where their bodies lie, so the
// sink that keeps one copies it once, straight from the input, or takes the
// input's own buffer for it when the input is its to take.
class Elider {
 public:
  explicit Elider(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }
  char current() const { return text_[pos_]; }
  std::optional<Span> takeElided() { return std::exchange(elided_, std::nullopt); }
  bool elidedAny() const { return elidedAny_; }
  std::string_view text() const { return text_; }

  void advance() {
    char c = text_[pos_++];
    if (!inString_) {
      if (c == '"') {
        inString_ = true;
        elide();
      }
    } else if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      inString_ = false;
    }
  }

 private:
  // At the first byte of a string's body: skips a long, plain body up to its closing quote.
  void elide() {
    size_t end = pos_;
    while (end + kBlock <= text_.size() && plainBlock(text_.data() + end)) end += kBlock;
    while (end < text_.size()) {
      auto b = static_cast<unsigned char>(text_[end]);
      if (b == '"' || b == '\\' || b < 0x20) break;
      ++end;
    }
    if (end < text_.size() && text_[end] == '"' && end - pos_ >= kElideFrom) {
      elided_ = Span{pos_, end - pos_};
      elidedAny_ = true;
      pos_ = end;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool inString_ = false;
  bool escaped_ = false;
  std::optional<Span> elided_;
  bool elidedAny_ = false;
};

// The input iterator through which the library reads the elider.
class ElidingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  ElidingIterator() = default;
  explicit ElidingIterator(Elider* elider) : elider_(elider) {}
  char operator*() const { return elider_->current(); }
  ElidingIterator& operator++() {
    elider_->advance();
    return *this;
  }
  ElidingIterator operator++(int) {
    ElidingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const ElidingIterator& other) const { return done() == other.done(); }

 private:
  bool done() const { return elider_ == nullptr || elider_->atEnd(); }
  Elider* elider_ = nullptr;
};

// Hands the library's events to the sink, with the strings' bodies, and
// refuses nesting deeper than any record needs.
class Adapter {
 public:
  Adapter(Elider* elider, EventSink& sink) : elider_(elider), sink_(sink) {}

  std::string error;

  bool null() { return value(Scalar{}); }
  bool boolean(bool v) {
    Scalar s;
    s.kind = Scalar::Kind::Bool;
    s.boolean = v;
    return value(s);
  }
  bool number_integer(Json::number_integer_t v) {
    Scalar s;
    s.kind = Scalar::Kind::Integer;
    s.integer = v;
    return value(s);
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    Scalar s;
    s.kind = Scalar::Kind::Unsigned;
    s.unsignedInteger = v;
    return value(s);
  }
  bool number_float(Json::number_float_t, const Json::string_t& literal) {
    Scalar s;
    s.kind = Scalar::Kind::Float;
    s.elided = std::string_view(literal);
    return value(s);
  }
  bool string(Json::string_t& v) {
    Scalar s;
    s.kind = Scalar::Kind::String;
    s.lexed = &v;
    s.elided = elidedBody();
    return value(s);
  }
  bool binary(Json::binary_t&) { return false; }  // never produced by the JSON format
  bool start_object(std::size_t) {
    if (!deeper()) return false;
    sink_.StartObject();
    return true;
  }
  bool key(Json::string_t& k) {
    auto elided = elidedBody();
    sink_.Key(elided ? *elided : std::string_view(k));
    return true;
  }
  bool end_object() {
    --depth_;
    sink_.EndObject();
    return true;
  }
  bool start_array(std::size_t) {
    if (!deeper()) return false;
    sink_.StartArray();
    return true;
  }
  bool end_array() {
    --depth_;
    sink_.EndArray();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error = CapReaderError(ex.what());
    return false;
  }

 private:
  Elider* elider_;
  EventSink& sink_;
  size_t depth_ = 0;

  std::optional<std::string_view> elidedBody() {
    if (elider_ == nullptr) return std::nullopt;
    auto span = elider_->takeElided();
    if (!span) return std::nullopt;
    return elider_->text().substr(span->at, span->size);
  }
  bool value(const Scalar& s) {
    sink_.Value(s);
    return true;
  }
  bool deeper() {
    if (depth_ >= kMaxDepth) {
      error = "json: nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    ++depth_;
    return true;
  }
};

// Takes the events of the second, plain parse, which only looks for the error.
class Discard final : public EventSink {
 public:
  void Value(const Scalar&) override {}
  void StartObject() override {}
  void Key(std::string_view) override {}
  void EndObject() override {}
  void StartArray() override {}
  void EndArray() override {}
};

Status parse(std::string_view text, bool whole, EventSink& sink) {
  Elider elider(text);
  Adapter adapter(&elider, sink);
  try {
    if (Json::sax_parse(ElidingIterator(&elider), ElidingIterator(), &adapter, Json::input_format_t::json, whole)) {
      return {};
    }
  } catch (const std::exception& ex) {
    return Fail(CapReaderError(ex.what()));
  }
  // Elided strings shift the positions in the library's message: parse the
  // plain text again for an exact one (only on failure).
  if (!elider.elidedAny()) return Fail(adapter.error.empty() ? "json: invalid input" : std::move(adapter.error));
  Discard discard;
  Adapter plain(nullptr, discard);
  try {
    if (Json::sax_parse(text.data(), text.data() + text.size(), &plain, Json::input_format_t::json, whole)) {
      return Fail("json: input read differently on a second parse");
    }
  } catch (const std::exception& ex) {
    return Fail(CapReaderError(ex.what()));
  }
  return Fail(plain.error.empty() ? "json: invalid input" : std::move(plain.error));
}

}  // namespace

Status ParseEvents(std::string_view text, bool whole, EventSink& sink) {
  // The repaired copy is made only when the text really needs it.
  if (NeedsRepair(text)) {
    std::string repaired = Repair(text);
    return parse(repaired, whole, sink);
  }
  return parse(text, whole, sink);
}

Status ParseEventsInPlace(std::string& text, bool whole, EventSink& sink) {
  if (NeedsRepair(text)) text = Repair(text);
  return parse(text, whole, sink);
}

std::string CapReaderError(std::string_view text) {
  // Where a cut falls inside a UTF-8 character, it moves on to the next whole one.
  auto whole = [&](size_t at) {
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
  };
  constexpr std::string_view opening = "last read: '";
  std::string out;
  const size_t from = text.find(opening);
  if (from != std::string_view::npos) {
    const size_t begin = from + opening.size();
    // The quote closes at the end, or before the "expected" part that may follow it.
    size_t end = text.rfind("'; expected ");
    if (end == std::string_view::npos || end < begin) end = text.ends_with('\'') ? text.size() - 1 : text.size();
    if (end - begin > kMaxQuoted) {
      out.append(text.substr(0, begin)).append("...").append(text.substr(whole(end - kMaxQuoted)));
      text = out;
    }
  }
  if (text.size() > kMaxError) {  // a form not known here
    size_t cut = kMaxError;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  return std::string(text);
}

}  // namespace vexlat::domain
