// Reads records straight from the JSON library's events (its SAX interface):
// a value no field takes is skipped, never stored, so reading costs the records
// themselves. The records' lists are charged against a budget of a few times
// the text's size, so that many tiny values ("[{},{},...") cannot make a small
// text take gigabytes. The first error is kept and later events ignored; the
// parse still runs to its end, so that a syntax error anywhere is the one reported.
#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/core/domain/json.hpp"
#include "internal/core/domain/json_input.hpp"
#include "internal/core/domain/json_sinks.hpp"

namespace vexlat::domain {
namespace {

using Json = nlohmann::json;
using json_sinks::AnswerReader;
using json_sinks::Budget;
using json_sinks::Container;
using json_sinks::Scalar;
using json_sinks::kBudgetAllowance;
using json_sinks::kBudgetPerByte;

// Deeper nesting than any record needs is refused.
constexpr size_t kMaxDepth = 256;

// Takes the library's events (its SAX interface) into the containers being read.
class EventReader {
 public:
  EventReader(JsonInput& input, std::unique_ptr<Container> answer, size_t budget)
      : input_(input), budget_(budget) {
    open_.reserve(16);
    open_.push_back(std::move(answer));
  }

  std::optional<std::string> syntaxError;
  std::optional<std::string> error;

  bool null() { return scalar(Scalar{}); }
  bool boolean(bool v) { return scalar(Scalar{Scalar::Kind::Bool, v, 0, 0, {}}); }
  bool number_integer(Json::number_integer_t v) { return scalar(Scalar{Scalar::Kind::Integer, false, v, 0, {}}); }
  bool number_unsigned(Json::number_unsigned_t v) { return scalar(Scalar{Scalar::Kind::Unsigned, false, 0, v, {}}); }
  bool number_float(Json::number_float_t, const Json::string_t& literal) {
    return scalar(Scalar{Scalar::Kind::Float, false, 0, 0, {literal, literal.size()}});
  }
  bool string(Json::string_t& v) {
    if (auto skipped = input_.TakeSkipped()) return scalar(Scalar{Scalar::Kind::String, false, 0, 0, *skipped, &input_});
    return scalar(Scalar{Scalar::Kind::String, false, 0, 0, {v, v.size()}});
  }
  bool binary(Json::binary_t&) { return false; }  // never produced by the JSON format
  bool start_object(std::size_t) { return open(false); }
  bool start_array(std::size_t) { return open(true); }
  bool key(Json::string_t& k) {
    if (!error && open_.back()) open_.back()->Key(k);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    syntaxError = input_.ErrorText(ex.what());
    return false;
  }

 private:
  bool scalar(const Scalar& v) {
    if (error || !open_.back()) return true;
    if (auto taken = open_.back()->Take(v, budget_); !taken) error = std::move(taken.error().text);
    return true;
  }
  bool open(bool array) {
    if (open_.size() > kMaxDepth) {
      syntaxError = "json: nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    std::unique_ptr<Container> inner;
    if (!error && open_.back()) {
      auto opened = open_.back()->Open(array, budget_);
      if (opened) {
        inner = std::move(*opened);
      } else {
        error = std::move(opened.error().text);
      }
    }
    open_.push_back(std::move(inner));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  JsonInput& input_;
  Budget budget_;
  std::vector<std::unique_ptr<Container>> open_;  // null: skipped
};

template <class T>
Result<T> read(JsonInput& input, bool whole) {
  T out{};
  EventReader events(input, std::make_unique<AnswerReader<T>>(out), kBudgetPerByte * input.size() + kBudgetAllowance);
  try {
    if (!Json::sax_parse(input.begin(), JsonInput::end(), &events, Json::input_format_t::json, whole)) {
      return Fail(events.syntaxError.value_or("json: invalid input"));
    }
  } catch (const std::exception& ex) {
    return Fail(CapReaderError(ex.what()));
  }
  if (events.error) return Fail(std::move(*events.error));
  return out;
}

}  // namespace

template <class T>
Result<T> ReadFirstValue(std::string_view text) {
  JsonInput input(text);
  return read<T>(input, false);
}

template <class T>
Result<T> TakeFirstValue(std::string&& text) {
  JsonInput input(std::move(text));
  return read<T>(input, false);
}

template <class T>
Result<T> ReadDocument(std::string_view text) {
  JsonInput input(text);
  return read<T>(input, true);
}

#define VEXLAT_JSON_READ(T)                                \
  template Result<T> ReadFirstValue<T>(std::string_view); \
  template Result<T> TakeFirstValue<T>(std::string&&);    \
  template Result<T> ReadDocument<T>(std::string_view);
VEXLAT_JSON_TYPES(VEXLAT_JSON_READ)
#undef VEXLAT_JSON_READ

}  // namespace vexlat::domain
