#include "internal/core/domain/json.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/json_fold.hpp"
#include "internal/core/domain/json_node.hpp"
#include "internal/core/domain/records.hpp"

namespace vexlat::domain {
namespace {

using Ordered = nlohmann::ordered_json;

template <class R, class F>
struct Field {
  const char* key;
  F R::*member;
};
template <class R, class F>
Field(const char*, F R::*) -> Field<R, F>;

// Each record's name (for error texts) and its fields in declaration order.
template <class R>
struct Schema;

template <>
struct Schema<Language> {
  static constexpr const char* name = "Language";
  static constexpr auto fields = std::make_tuple(Field{"code", &Language::Code}, Field{"name", &Language::Name},
                                                 Field{"main", &Language::Main});
};
template <>
struct Schema<Project> {
  static constexpr const char* name = "Project";
  static constexpr auto fields = std::make_tuple(Field{"id", &Project::Id}, Field{"name", &Project::Name},
                                                 Field{"languages", &Project::Languages});
};
template <>
struct Schema<Platform> {
  static constexpr const char* name = "Platform";
  static constexpr auto fields = std::make_tuple(
      Field{"code", &Platform::Code}, Field{"name", &Platform::Name}, Field{"default_path", &Platform::DefaultPath},
      Field{"has_lang_dir", &Platform::HasLangDir}, Field{"lang_dir_prefix", &Platform::LangDirPrefix},
      Field{"lang_dir_suffix", &Platform::LangDirSuffix}, Field{"lang_dir_separator", &Platform::LangDirSeparator},
      Field{"lang_code_as_prefix", &Platform::LangCodeAsPrefix});
};
template <>
struct Schema<CodecFile> {
  static constexpr const char* name = "CodecFile";
  static constexpr auto fields =
      std::make_tuple(Field{"filename", &CodecFile::Filename}, Field{"contentType", &CodecFile::ContentType},
                      Field{"size", &CodecFile::Size}, Field{"base64", &CodecFile::Base64});
};
template <>
struct Schema<Version> {
  static constexpr const char* name = "Version";
  static constexpr auto fields =
      std::make_tuple(Field{"major", &Version::Major}, Field{"minor", &Version::Minor},
                      Field{"patch", &Version::Patch}, Field{"latest", &Version::Latest},
                      Field{"mandatory", &Version::Mandatory});
};
template <>
struct Schema<conf::Conf> {
  static constexpr const char* name = "Conf";
  static constexpr auto fields = std::make_tuple(
      Field{"api_key", &conf::Conf::ApiKey}, Field{"project_id", &conf::Conf::ProjectId},
      Field{"languages", &conf::Conf::Languages}, Field{"translations_path", &conf::Conf::TranslationsPath},
      Field{"platform", &conf::Conf::Platform}, Field{"platform_metadata", &conf::Conf::PlatformMetadata});
};

// ---- reading ----

const char* kindName(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Null: return "null";
    case Node::Kind::Bool: return "bool";
    case Node::Kind::Integer:
    case Node::Kind::Unsigned:
    case Node::Kind::Float: return "number";
    case Node::Kind::String: return "string";
    case Node::Kind::Array: return "array";
    case Node::Kind::Object: return "object";
  }
  return "value";
}

std::string describe(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Integer: return "number " + std::to_string(n.integer);
    case Node::Kind::Unsigned: return "number " + std::to_string(n.unsignedInteger);
    case Node::Kind::Float: return "number " + n.text;
    default: return kindName(n);
  }
}

Status mismatch(const Node& n, const std::string& where, const char* type) {
  return Fail("json: cannot read " + describe(n) + " into field " + where + " of type " + type);
}

template <class R>
Status readRecord(Node& n, R& out, const std::string& where);

// JSON null leaves scalars and nested records as they are; a list becomes "never filled".
Status readValue(Node& n, std::string& out, const std::string& where) {
  if (n.kind == Node::Kind::Null) return {};
  if (n.kind != Node::Kind::String) return mismatch(n, where, "string");
  out = std::move(n.text);
  return {};
}

Status readValue(Node& n, bool& out, const std::string& where) {
  if (n.kind == Node::Kind::Null) return {};
  if (n.kind != Node::Kind::Bool) return mismatch(n, where, "bool");
  out = n.boolean;
  return {};
}

Status readValue(Node& n, std::int64_t& out, const std::string& where) {
  if (n.kind == Node::Kind::Null) return {};
  if (n.kind == Node::Kind::Integer) {
    out = n.integer;
    return {};
  }
  if (n.kind == Node::Kind::Unsigned &&
      n.unsignedInteger <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    out = static_cast<std::int64_t>(n.unsignedInteger);
    return {};
  }
  return mismatch(n, where, "int64");
}

template <class R>
  requires requires { Schema<R>::name; }
Status readValue(Node& n, R& out, const std::string& where);

template <class T>
Status readValue(Node& n, List<T>& out, const std::string& where) {
  if (n.kind == Node::Kind::Null) {
    out.reset();
    return {};
  }
  if (n.kind != Node::Kind::Array) return mismatch(n, where, "array");
  std::vector<T> items;
  items.reserve(n.items.size());
  for (Node& item : n.items) {
    T value{};
    if (auto st = readValue(item, value, where); !st) return st;
    items.push_back(std::move(value));
  }
  out = std::move(items);
  return {};
}

template <class R>
  requires requires { Schema<R>::name; }
Status readValue(Node& n, R& out, const std::string& where) {
  if (n.kind == Node::Kind::Null) return {};
  if (n.kind != Node::Kind::Object) return mismatch(n, where, Schema<R>::name);
  return readRecord(n, out, where);
}

// Members are applied in document order, so a later duplicate wins.
template <class R>
Status readRecord(Node& n, R& out, const std::string& where) {
  for (auto& [key, value] : n.members) {
    Status status;
    std::apply(
        [&](const auto&... field) {
          // The first field whose key matches takes the value; the others are skipped.
          (void)((KeyMatches(key, field.key)
                      ? (status = readValue(value, out.*(field.member), where + "." + field.key), true)
                      : false) ||
                 ...);
        },
        Schema<R>::fields);
    if (!status) return status;
  }
  return {};
}

template <class R>
Result<R> readTop(Node& n) {
  R out{};
  if (n.kind == Node::Kind::Null) return out;
  if (n.kind != Node::Kind::Object) return Fail("json: cannot read " + describe(n) + " into " + Schema<R>::name);
  if (auto st = readRecord(n, out, Schema<R>::name); !st) return std::unexpected(st.error());
  return out;
}

// The entry points' targets: a record, a list of records, or a record that may be null.
template <class T>
struct Top {
  static Result<T> read(Node& n) { return readTop<T>(n); }
};
template <class R>
struct Top<std::vector<R>> {
  static Result<std::vector<R>> read(Node& n) {
    std::vector<R> out;
    if (n.kind == Node::Kind::Null) return out;
    std::string where = std::string("[]") + Schema<R>::name;
    if (n.kind != Node::Kind::Array) return Fail("json: cannot read " + describe(n) + " into " + where);
    out.reserve(n.items.size());
    for (Node& item : n.items) {
      R value{};
      if (auto st = readValue(item, value, where); !st) return std::unexpected(st.error());
      out.push_back(std::move(value));
    }
    return out;
  }
};
template <class R>
struct Top<std::optional<R>> {
  static Result<std::optional<R>> read(Node& n) {
    if (n.kind == Node::Kind::Null) return std::optional<R>{};
    auto r = readTop<R>(n);
    if (!r) return std::unexpected(r.error());
    return std::optional<R>(std::move(*r));
  }
};

template <class T>
Result<T> read(std::string_view text, bool whole) {
  auto node = ParseNode(text, whole);
  if (!node) return std::unexpected(node.error());
  return Top<T>::read(*node);
}

// ---- writing ----

Ordered toJson(const std::string& v) { return v; }
Ordered toJson(bool v) { return v; }
Ordered toJson(std::int64_t v) { return v; }

template <class R>
  requires requires { Schema<R>::name; }
Ordered toJson(const R& record);

template <class T>
Ordered toJson(const List<T>& list) {
  if (!list) return nullptr;
  Ordered out = Ordered::array();
  for (const T& item : *list) out.push_back(toJson(item));
  return out;
}

template <class R>
  requires requires { Schema<R>::name; }
Ordered toJson(const R& record) {
  Ordered out = Ordered::object();
  std::apply([&](const auto&... field) { (out.emplace(field.key, toJson(record.*(field.member))), ...); },
             Schema<R>::fields);
  return out;
}

template <class T>
Ordered toJsonTop(const T& v) {
  return toJson(v);
}
template <class R>
Ordered toJsonTop(const std::vector<R>& v) {
  Ordered out = Ordered::array();
  for (const R& item : v) out.push_back(toJson(item));
  return out;
}
template <class R>
Ordered toJsonTop(const std::optional<R>& v) {
  return v ? toJson(*v) : Ordered(nullptr);
}

// <, > and & are escaped so the text is safe inside HTML, and U+2028/U+2029 so
// it is safe inside JavaScript. In JSON text they can only stand inside strings.
std::string escapeForHtml(std::string text) {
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

template <class T>
Result<std::string> write(const T& value) {
  try {
    return escapeForHtml(toJsonTop(value).dump(2, ' ', false, Ordered::error_handler_t::replace));
  } catch (const std::exception& ex) {
    return Fail(ex.what());
  }
}

}  // namespace

template <class T>
Result<T> ReadFirstValue(std::string_view text) {
  return read<T>(text, false);
}

template <class T>
Result<T> ReadDocument(std::string_view text) {
  return read<T>(text, true);
}

template <class T>
Result<std::string> WriteIndented(const T& value) {
  return write(value);
}

#define VEXLAT_JSON_TYPE(T)                                    \
  template Result<T> ReadFirstValue<T>(std::string_view);     \
  template Result<T> ReadDocument<T>(std::string_view);       \
  template Result<std::string> WriteIndented<T>(const T&);

VEXLAT_JSON_TYPE(Language)
VEXLAT_JSON_TYPE(Project)
VEXLAT_JSON_TYPE(Platform)
VEXLAT_JSON_TYPE(CodecFile)
VEXLAT_JSON_TYPE(Version)
VEXLAT_JSON_TYPE(std::vector<Project>)
VEXLAT_JSON_TYPE(std::vector<Platform>)
VEXLAT_JSON_TYPE(std::optional<CodecFile>)
VEXLAT_JSON_TYPE(conf::Conf)

#undef VEXLAT_JSON_TYPE

}  // namespace vexlat::domain
