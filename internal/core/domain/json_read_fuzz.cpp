// Reads arbitrary bytes as every record the service or the configuration file
// can deliver, both as a first value (handed over, as answers are) and as a
// whole document, and writes back
// whatever was read. A syntax error must read exactly as the library reports
// it for the whole text (the skipped bodies put back), and every text an export
// record holds must be one the library read from it. Each "@@" stands for a
// long plain text, so that inputs of a few bytes reach the reader's shortcut
// for long member values (escaped or not).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/domain/json.hpp"
#include "internal/core/domain/json_input.hpp"
#include "internal/core/domain/json_test_support.hpp"
#include "internal/core/domain/records.hpp"

namespace {

using Json = nlohmann::json;

const std::string kLong(5000, 'x');

// The library's verdict on the text, with the reader's limit on nesting, and the strings it read.
struct Verdict : nlohmann::json_sax<Json> {
  std::optional<std::string> error;
  std::vector<std::string> strings;
  size_t depth = 0;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t& s) override {
    strings.push_back(std::move(s));
    return true;
  }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return deeper(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return deeper(); }
  bool end_array() override { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error = vexlat::domain::CapReaderError(ex.what());
    return false;
  }
  bool deeper() {
    if (depth == 256) error = "json: nesting deeper than 256 levels";
    return ++depth <= 256;
  }
};

Verdict verdictOn(const std::string& text, bool whole) {
  Verdict verdict;
  Json::sax_parse(text, &verdict, Json::input_format_t::json, whole);
  return verdict;
}

// Each text of an export is empty or a string the library read.
void expectLibraryTexts(const vexlat::domain::CodecFile& file, const std::vector<std::string>& strings) {
  for (const std::string* value : {&file.Filename, &file.ContentType, &file.Base64}) {
    if (!value->empty() && std::find(strings.begin(), strings.end(), *value) == strings.end()) __builtin_trap();
  }
}

// The first value as answers are read (the text handed over), the whole
// document as the configuration file is (the text viewed), so that both ways
// of storing a long value are met. Returns the first value read.
template <class T>
vexlat::Result<T> readBoth(std::string_view text, const std::optional<std::string>& firstError,
                           const std::optional<std::string>& wholeError) {
  auto first = vexlat::domain::TakeFirstValue<T>(std::string(text));
  if (first) (void)vexlat::domain::WriteIndented(*first);
  if (firstError && (first || first.error().text != *firstError)) __builtin_trap();
  auto whole = vexlat::domain::ReadDocument<T>(text);
  if (wholeError && (whole || whole.error().text != *wholeError)) __builtin_trap();
  // A whole document is also a valid first value.
  if (whole && !first) __builtin_trap();
  return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexlat::domain;
  std::string expanded(reinterpret_cast<const char*>(data), size);
  for (size_t at = expanded.find("@@"); at != std::string::npos; at = expanded.find("@@", at + kLong.size())) {
    expanded.replace(at, 2, kLong);
  }
  const std::string_view text = expanded;
  const std::string drained = Drained(text);
  const Verdict first = verdictOn(drained, false);
  const auto& firstError = first.error;
  const auto wholeError = verdictOn(drained, true).error;
  readBoth<Language>(text, firstError, wholeError);
  readBoth<Project>(text, firstError, wholeError);
  readBoth<Platform>(text, firstError, wholeError);
  if (auto file = readBoth<CodecFile>(text, firstError, wholeError)) expectLibraryTexts(*file, first.strings);
  readBoth<Version>(text, firstError, wholeError);
  readBoth<std::vector<Project>>(text, firstError, wholeError);
  readBoth<std::vector<Platform>>(text, firstError, wholeError);
  readBoth<std::optional<CodecFile>>(text, firstError, wholeError);
  readBoth<Conf>(text, firstError, wholeError);
  return 0;
}
