#pragma once

// The typed sinks of the JSON reader: what each destination type takes from the
// values read (a record's fields by key, a list's items, the answer itself), and
// the budget that bounds the memory the records take. Only json_read.cpp reads
// the library's events into them.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "internal/core/domain/json_fold.hpp"
#include "internal/core/domain/json_input.hpp"
#include "internal/core/domain/json_schema.hpp"
#include "internal/core/error.hpp"

namespace vexlat::domain::json_sinks {

// Memory the records of one read may take, per byte of the text, plus a fixed
// allowance for small texts. Real answers take at most about three times their size.
inline constexpr size_t kBudgetPerByte = 4;
inline constexpr size_t kBudgetAllowance = size_t{1} << 20;

class Budget {
 public:
  explicit Budget(size_t bytes) : left_(bytes) {}
  Status Spend(size_t bytes) {
    if (bytes > left_) {
      return Fail("json: the values would take more than " + std::to_string(kBudgetPerByte) +
                  " times the size of the text in memory");
    }
    left_ -= bytes;
    return {};
  }

 private:
  size_t left_;
};

// One null, bool, number or string as read; `text` is a string's value or a
// float's literal; `skippedFrom` the input, when `text` is a body it skipped
// (still escaped, its value `text.size` bytes long).
struct Scalar {
  enum class Kind { Null, Bool, Integer, Unsigned, Float, String };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsignedInteger = 0;
  JsonInput::Skipped text;
  JsonInput* skippedFrom = nullptr;
};

inline std::string describe(const Scalar& v) {
  switch (v.kind) {
    case Scalar::Kind::Null: return "null";
    case Scalar::Kind::Bool: return "bool";
    case Scalar::Kind::Integer: return "number " + std::to_string(v.integer);
    case Scalar::Kind::Unsigned: return "number " + std::to_string(v.unsignedInteger);
    case Scalar::Kind::Float: return "number " + std::string(v.text.text);
    case Scalar::Kind::String: return "string";
  }
  return "value";
}

// ---- what each destination type takes ----
// JSON null is taken by every type and leaves it as it is, but for a list (never filled).

template <class T>
constexpr const char* typeName = Schema<T>::name;
template <>
constexpr const char* typeName<std::string> = "string";
template <>
constexpr const char* typeName<bool> = "bool";
template <>
constexpr const char* typeName<std::int64_t> = "int64";
template <class T>
constexpr const char* typeName<List<T>> = "array";

inline bool take(std::string& to, const Scalar& v) {
  if (v.kind == Scalar::Kind::String && v.skippedFrom != nullptr) {
    v.skippedFrom->Store(v.text, to);
  } else if (v.kind == Scalar::Kind::String) {
    to.assign(v.text.text);
  }
  return v.kind == Scalar::Kind::String || v.kind == Scalar::Kind::Null;
}
inline bool take(bool& to, const Scalar& v) {
  if (v.kind == Scalar::Kind::Bool) to = v.boolean;
  return v.kind == Scalar::Kind::Bool || v.kind == Scalar::Kind::Null;
}
inline bool take(std::int64_t& to, const Scalar& v) {
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (v.kind == Scalar::Kind::Integer) {
    to = v.integer;
  } else if (v.kind == Scalar::Kind::Unsigned && v.unsignedInteger <= max) {
    to = static_cast<std::int64_t>(v.unsignedInteger);
  } else {
    return v.kind == Scalar::Kind::Null;
  }
  return true;
}
template <class T>
bool take(std::optional<T>& to, const Scalar& v) {  // a list, or an answer that may carry no record
  if (v.kind == Scalar::Kind::Null) to.reset();
  return v.kind == Scalar::Kind::Null;
}
template <class T>
bool take(T&, const Scalar& v) {  // a record, or a whole answer's list
  return v.kind == Scalar::Kind::Null;
}

// An object or array being read into a destination.
class Container {
 public:
  virtual ~Container() = default;
  // An object's key: the member whose value comes next.
  virtual void Key(std::string_view) {}
  // The next value inside is a scalar.
  virtual Status Take(const Scalar& value, Budget& budget) = 0;
  // The next value inside is an object or an array; null when it is skipped.
  virtual Result<std::unique_ptr<Container>> Open(bool array, Budget& budget) = 0;
};
using Opened = Result<std::unique_ptr<Container>>;

// Where a value goes: a field (a record's path and the key), a list's item
// (the list's path), or the answer itself (its name, no type). The path is
// spelled out only for an error or a nested record or list.
struct Place {
  const std::string& within;
  const char* key = nullptr;
  const char* type = nullptr;
  std::string Where() const { return key == nullptr ? within : within + "." + key; }
  std::string Refusal(const std::string& what) const {
    return type == nullptr ? "json: cannot read " + what + " into " + Where()
                           : "json: cannot read " + what + " into field " + Where() + " of type " + type;
  }
};

template <class T>
Status put(T& to, const Scalar& v, Budget& budget, const Place& place) {
  if (v.kind == Scalar::Kind::String) {
    if (auto spent = budget.Spend(v.text.size); !spent) return spent;
  }
  if (!take(to, v)) return Fail(place.Refusal(describe(v)));
  return {};
}

template <Record R>
class RecordReader;
template <class T>
class ListReader;

// An object or array into a destination of type T: records take objects,
// lists arrays, and text, truth values and numbers neither.
template <class T>
Opened open(T&, bool array, const Place& place) {
  return Fail(place.Refusal(array ? "array" : "object"));
}
template <Record R>
Opened open(R& to, bool array, const Place& place) {
  if (array) return Fail(place.Refusal("array"));
  return std::make_unique<RecordReader<R>>(to, place.Where());
}
template <class T>
Opened open(std::vector<T>& to, bool array, const Place& place) {  // a whole answer's list
  if (!array) return Fail(place.Refusal("object"));
  return std::make_unique<ListReader<T>>(to, place.Where());
}
template <class T>
Opened open(List<T>& to, bool array, const Place& place) {  // an array replaces what was there
  if (!array) return Fail(place.Refusal("object"));
  return std::make_unique<ListReader<T>>(to.emplace(), place.Where());
}
template <Record R>
Opened open(std::optional<R>& to, bool array, const Place& place) {  // an answer that may carry no record
  if (array) return Fail(place.Refusal("array"));
  return std::make_unique<RecordReader<R>>(to.emplace(), place.Where());
}

// A record's members go to its fields in document order (a later duplicate
// wins) onto what is there; the first field whose key matches takes the value.
template <Record R>
class RecordReader final : public Container {
 public:
  RecordReader(R& record, std::string where) : record_(record), where_(std::move(where)) {}

  void Key(std::string_view key) override {
    field_ = kNone;
    size_t i = 0;
    std::apply([&](const auto&... f) { (void)((KeyMatches(key, f.key) ? (field_ = i, true) : (++i, false)) || ...); },
               Schema<R>::fields);
  }
  Status Take(const Scalar& value, Budget& budget) override {
    return withField<Status>({}, [&](auto& to, const Place& place) { return put(to, value, budget, place); });
  }
  Opened Open(bool array, Budget&) override {
    return withField<Opened>(nullptr, [&](auto& to, const Place& place) { return open(to, array, place); });
  }

 private:
  static constexpr size_t kNone = std::numeric_limits<size_t>::max();

  // Runs `apply` on the field the last key named; `skipped` when it named none.
  template <class Out, class Apply>
  Out withField(Out skipped, Apply apply) {
    size_t i = 0;
    auto one = [&](const auto& f) {
      if (i++ != field_) return false;
      auto& to = record_.*(f.member);
      skipped = apply(to, Place{where_, f.key, typeName<std::remove_cvref_t<decltype(to)>>});
      return true;
    };
    std::apply([&](const auto&... f) { (void)(one(f) || ...); }, Schema<R>::fields);
    return skipped;
  }

  R& record_;
  std::string where_;
  size_t field_ = kNone;
};

// A list's items are appended, its storage charged to the budget before it grows.
template <class T>
class ListReader final : public Container {
 public:
  ListReader(std::vector<T>& items, std::string where) : items_(items), where_(std::move(where)) {}

  Status Take(const Scalar& value, Budget& budget) override {
    auto item = append(budget);
    if (!item) return std::unexpected(std::move(item.error()));
    return put(**item, value, budget, Place{where_, nullptr, typeName<T>});
  }
  Opened Open(bool array, Budget& budget) override {
    auto item = append(budget);
    if (!item) return std::unexpected(std::move(item.error()));
    return open(**item, array, Place{where_, nullptr, typeName<T>});
  }

 private:
  Result<T*> append(Budget& budget) {
    if (items_.size() == items_.capacity()) {
      // Doubling, as the library does, but charged before the storage is taken.
      const size_t grown = std::max<size_t>(4, 2 * items_.capacity());
      if (auto spent = budget.Spend((grown - items_.capacity()) * sizeof(T)); !spent) {
        return std::unexpected(std::move(spent.error()));
      }
      items_.reserve(grown);
    }
    return &items_.emplace_back();
  }

  std::vector<T>& items_;
  std::string where_;
};

// The answer itself: one value into the caller's destination.
template <class T>
class AnswerReader final : public Container {
 public:
  explicit AnswerReader(T& out) : out_(out) {}

  Status Take(const Scalar& value, Budget& budget) override { return put(out_, value, budget, Place{name_}); }
  Opened Open(bool array, Budget&) override { return open(out_, array, Place{name_}); }

 private:
  template <Record R>
  static std::string name(const R*) {
    return Schema<R>::name;
  }
  template <Record R>
  static std::string name(const std::vector<R>*) {
    return std::string("[]") + Schema<R>::name;
  }
  template <Record R>
  static std::string name(const std::optional<R>*) {
    return Schema<R>::name;
  }

  const std::string name_ = name(static_cast<const T*>(nullptr));
  T& out_;
};

}  // namespace vexlat::domain::json_sinks
