#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "internal/core/domain/json.hpp"
#include "internal/core/domain/json_schema.hpp"

namespace vexlat::domain {
namespace {

using Ordered = nlohmann::ordered_json;

Ordered toJson(const std::string& v) { return v; }
Ordered toJson(bool v) { return v; }
Ordered toJson(std::int64_t v) { return v; }

template <Record R>
Ordered toJson(const R& record);

template <class T>
Ordered toJson(const std::vector<T>& items) {
  Ordered out = Ordered::array();
  for (const T& item : items) out.push_back(toJson(item));
  return out;
}

// A list never filled is written as null; so is an answer that carried no record.
template <class T>
Ordered toJson(const std::optional<T>& value) {
  return value ? toJson(*value) : Ordered(nullptr);
}

template <Record R>
Ordered toJson(const R& record) {
  Ordered out = Ordered::object();
  std::apply([&](const auto&... field) { (out.emplace(field.key, toJson(record.*(field.member))), ...); },
             Schema<R>::fields);
  return out;
}

// <, > and & are escaped so the text is safe inside HTML, and U+2028/U+2029 so
// it is safe inside JavaScript. In JSON text they can only stand inside strings.
std::string escapeForHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

template <class T>
Result<std::string> WriteIndented(const T& value) {
  try {
    return escapeForHtml(toJson(value).dump(2, ' ', false, Ordered::error_handler_t::replace));
  } catch (const std::exception& ex) {
    return Fail(ex.what());
  }
}

#define VEXLAT_JSON_WRITE(T) template Result<std::string> WriteIndented<T>(const T&);
VEXLAT_JSON_TYPES(VEXLAT_JSON_WRITE)
#undef VEXLAT_JSON_WRITE

}  // namespace vexlat::domain
