#include "internal/core/domain/json_node.hpp"

#include <nlohmann/json.hpp>

#include <exception>

#include "internal/core/domain/json_repair.hpp"

namespace vexlat::domain {
namespace {

using Json = nlohmann::json;

// Deeper nesting than any record needs is refused, which also keeps the
// recursive destruction of the tree within the stack.
constexpr size_t kMaxDepth = 256;

Node make(Node::Kind kind) {
  Node n;
  n.kind = kind;
  return n;
}

// Builds a Node tree from the library's events, moving every string out of
// the lexer's buffer instead of copying it.
class Builder {
 public:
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
    n.text = std::move(v);
    return put(std::move(n));
  }
  bool binary(Json::binary_t&) { return false; }  // never produced by the JSON format
  bool start_object(std::size_t) { return open(Node::Kind::Object); }
  bool key(Json::string_t& k) {
    stack_.back()->members.emplace_back(std::move(k), Node{});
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
  std::vector<Node*> stack_;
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
    return &parent->members.back().second;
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
  Builder builder;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.data(), text.data() + text.size(), &builder,
                         Json::input_format_t::json, whole);
  } catch (const std::exception& ex) {
    return Fail(ex.what());
  }
  if (!ok) return Fail(builder.error.empty() ? "json: invalid input" : builder.error);
  return std::move(builder.root);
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
