#include "internal/core/domain/json_node.hpp"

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

// Deeper nesting than any record needs is refused, which also keeps the
// recursive destruction of the tree within the stack.
constexpr size_t kMaxDepth = 256;

// Strings at least this long are taken straight from the input (see Elider).
constexpr size_t kElideFrom = 4096;

struct Span {
  size_t at = 0;
  size_t size = 0;
};

// The library's lexer keeps two copies of every token it reads (the value and
// the raw text for its messages), which for a service answer carrying a file of
// many megabytes would triple the memory. The elider hands the lexer long
// strings without escapes as "" and records where their bodies lie, so the
// builder copies each one once, straight from the input.
class Elider {
 public:
  explicit Elider(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }
  char current() const { return text_[pos_]; }
  std::optional<Span> takeElided() { return std::exchange(elided_, std::nullopt); }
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
    while (end < text_.size()) {
      auto b = static_cast<unsigned char>(text_[end]);
      if (b == '"' || b == '\\' || b < 0x20) break;
      ++end;
    }
    if (end < text_.size() && text_[end] == '"' && end - pos_ >= kElideFrom) {
      elided_ = Span{pos_, end - pos_};
      pos_ = end;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool inString_ = false;
  bool escaped_ = false;
  std::optional<Span> elided_;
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

Node make(Node::Kind kind) {
  Node n;
  n.kind = kind;
  return n;
}

// Builds a Node tree from the library's events, moving every string out of
// the lexer's buffer instead of copying it.
class Builder {
 public:
  explicit Builder(Elider* elider) : elider_(elider) {}

  Node root;
  std::string error;

  bool null() { return put(Node{}); }
  bool boolean(bool v) {
    Node n = make(Node::Kind::Bool);
    n.boolean = v;
    return put(std::move(n));
  }
  bool number_integer(Json::number_integer_t v) {
    Node n = make(Node::Kind::Integer);
    n.integer = v;
    return put(std::move(n));
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    Node n = make(Node::Kind::Unsigned);
    n.unsignedInteger = v;
    return put(std::move(n));
  }
  bool number_float(Json::number_float_t, const Json::string_t& literal) {
    Node n = make(Node::Kind::Float);
    n.text = literal;
    return put(std::move(n));
  }
  bool string(Json::string_t& v) {
    Node n = make(Node::Kind::String);
    n.text = body(v);
    return put(std::move(n));
  }
  bool binary(Json::binary_t&) { return false; }  // never produced by the JSON format
  bool start_object(std::size_t) { return open(Node::Kind::Object); }
  bool key(Json::string_t& k) {
    stack_.back()->members.push_back(NodeMember{body(k), Node{}});
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Node::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error = ex.what();
    return false;
  }

 private:
  Elider* elider_;
  std::vector<Node*> stack_;

  // A string's value: moved out of the lexer, or copied once from the input when elided.
  std::string body(std::string& lexed) {
    if (elider_ != nullptr) {
      if (auto span = elider_->takeElided()) return std::string(elider_->text().substr(span->at, span->size));
    }
    return std::move(lexed);
  }
  bool started_ = false;

  // Where the next value goes: the root, the next array item, or the value
  // of the object member whose key came last.
  Node* slot() {
    if (stack_.empty()) {
      started_ = true;
      return &root;
    }
    Node* parent = stack_.back();
    if (parent->kind == Node::Kind::Array) return &parent->items.emplace_back();
    return &parent->members.back().value;
  }
  bool put(Node&& n) {
    *slot() = std::move(n);
    return true;
  }
  bool open(Node::Kind kind) {
    if (stack_.size() >= kMaxDepth) {
      error = "json: nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    Node* n = slot();
    n->kind = kind;
    stack_.push_back(n);
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
};

Result<Node> parse(std::string_view text, bool whole) {
  Elider elider(text);
  Builder builder(&elider);
  try {
    if (Json::sax_parse(ElidingIterator(&elider), ElidingIterator(), &builder, Json::input_format_t::json, whole)) {
      return std::move(builder.root);
    }
  } catch (const std::exception& ex) {
    return Fail(ex.what());
  }
  // Elided strings shift the positions in the library's message: parse the
  // plain text again for an exact one (only on failure).
  Builder plain(nullptr);
  try {
    if (Json::sax_parse(text.data(), text.data() + text.size(), &plain, Json::input_format_t::json, whole)) {
      return Fail("json: input read differently on a second parse");
    }
  } catch (const std::exception& ex) {
    return Fail(ex.what());
  }
  return Fail(plain.error.empty() ? "json: invalid input" : plain.error);
}

}  // namespace

Result<Node> ParseNode(std::string_view text, bool whole) {
  // The repaired copy is made only when the text really needs it.
  if (NeedsRepair(text)) {
    std::string repaired = Repair(text);
    return parse(repaired, whole);
  }
  return parse(text, whole);
}

}  // namespace vexlat::domain
