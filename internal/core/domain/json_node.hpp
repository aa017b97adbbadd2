#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace vexlat::domain {

// A parsed JSON value that keeps an object's members in document order,
// duplicates included, so that a later duplicate key can win as it should.
struct NodeMember;

struct Node {
  enum class Kind { Null, Bool, Integer, Unsigned, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsignedInteger = 0;
  std::string text;  // a string's value, or a float's literal
  std::vector<Node> items;
  std::vector<NodeMember> members;
};

struct NodeMember {
  std::string key;
  Node value;
};

// Parses one value from the start of `text`. With `whole`, anything but white
// space after it fails; otherwise what follows is ignored.
Result<Node> ParseNode(std::string_view text, bool whole);

}  // namespace vexlat::domain
