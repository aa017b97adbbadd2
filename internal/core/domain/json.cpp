#include "internal/core/domain/json.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <exception>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "internal/core/domain/json_fold.hpp"
#include "internal/core/domain/json_events.hpp"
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
struct Schema<Conf> {
  static constexpr const char* name = "Conf";
  static constexpr auto fields = std::make_tuple(
      Field{"api_key", &Conf::ApiKey}, Field{"project_id", &Conf::ProjectId},
      Field{"languages", &Conf::Languages}, Field{"translations_path", &Conf::TranslationsPath},
      Field{"platform", &Conf::Platform}, Field{"platform_metadata", &Conf::PlatformMetadata});
};

// ---- reading ----
//
// The records are filled straight from the reader's events: a value no field
// takes is skipped, never stored, so reading costs the records themselves. The
// lists the records hold are charged against a budget of a few times the
// text's size, so that many tiny values ("[{},{},...") cannot make a small
// text take gigabytes.

// Memory the records of one read may take, per byte of the text, plus a fixed
// allowance for small texts. Real answers take at most about three times their size.
constexpr size_t kBudgetPerByte = 4;
constexpr size_t kBudgetAllowance = size_t{1} << 20;

std::string describe(const Scalar& v) {
  switch (v.kind) {
    case Scalar::Kind::Null: return "null";
    case Scalar::Kind::Bool: return "bool";
    case Scalar::Kind::Integer: return "number " + std::to_string(v.integer);
    case Scalar::Kind::Unsigned: return "number " + std::to_string(v.unsignedInteger);
    case Scalar::Kind::Float: return "number " + std::string(v.Text());
    case Scalar::Kind::String: return "string";
  }
  return "value";
}

struct Ops;

// Where one value goes: a destination and what its type does with each event.
struct Slot {
  const Ops* ops = nullptr;  // null: the value is skipped
  void* object = nullptr;
  std::string where;  // the field's name for error texts
  bool top = false;   // the entry point's own target
};

// What a destination type does with each event; null members refuse it.
struct Ops {
  const char* typeName;
  // A scalar: false when the type does not take its kind. JSON null is taken by every type.
  bool (*scalar)(void* object, const Scalar& value);
  // An object: the record it fills, and which field a key names.
  void* (*object)(void* object) = nullptr;
  Slot (*field)(void* record, std::string_view key, const std::string& where) = nullptr;
  // An array: the list it fills, and the slot of a new item, if the budget grants its memory.
  void* (*array)(void* object) = nullptr;
  Slot (*item)(void* list, const std::string& where, const std::function<bool(size_t)>& spend) = nullptr;
};

template <class T>
struct OpsOf;

template <class T>
Slot slotOf(T& destination, std::string where) {
  return Slot{&OpsOf<T>::ops, &destination, std::move(where)};
}

template <class T>
T& as(void* object) {
  return *static_cast<T*>(object);
}

template <>
struct OpsOf<std::string> {
  static bool scalar(void* o, const Scalar& v) {
    if (v.kind == Scalar::Kind::Null) return true;
    if (v.kind != Scalar::Kind::String) return false;
    as<std::string>(o) = v.Take();
    return true;
  }
  static constexpr Ops ops{"string", scalar};
};

template <>
struct OpsOf<bool> {
  static bool scalar(void* o, const Scalar& v) {
    if (v.kind == Scalar::Kind::Null) return true;
    if (v.kind != Scalar::Kind::Bool) return false;
    as<bool>(o) = v.boolean;
    return true;
  }
  static constexpr Ops ops{"bool", scalar};
};

template <>
struct OpsOf<std::int64_t> {
  static bool scalar(void* o, const Scalar& v) {
    if (v.kind == Scalar::Kind::Null) return true;
    if (v.kind == Scalar::Kind::Integer) {
      as<std::int64_t>(o) = v.integer;
      return true;
    }
    if (v.kind == Scalar::Kind::Unsigned &&
        v.unsignedInteger <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      as<std::int64_t>(o) = static_cast<std::int64_t>(v.unsignedInteger);
      return true;
    }
    return false;
  }
  static constexpr Ops ops{"int64", scalar};
};

// Appends an empty item when `spend` grants what the list's storage must grow by.
template <class T>
Slot appendItem(void* list, const std::string& where, const std::function<bool(size_t)>& spend) {
  auto& items = as<std::vector<T>>(list);
  if (items.size() == items.capacity()) {
    // Doubling, as the library does, but charged before the storage is taken.
    const size_t grown = std::max<size_t>(4, 2 * items.capacity());
    if (!spend((grown - items.capacity()) * sizeof(T))) return Slot{};
    items.reserve(grown);
  }
  return slotOf(items.emplace_back(), where);
}

// A list field: null means "never filled", an array replaces what was there.
template <class T>
struct OpsOf<List<T>> {
  static bool scalar(void* o, const Scalar& v) {
    if (v.kind != Scalar::Kind::Null) return false;
    as<List<T>>(o).reset();
    return true;
  }
  static void* array(void* o) { return &as<List<T>>(o).emplace(); }
  static constexpr Ops ops{"array", scalar, nullptr, nullptr, array, appendItem<T>};
};

// A record: null leaves it as it is, an object's members are applied in
// document order (so a later duplicate wins) onto what is there.
template <class R>
  requires requires { Schema<R>::name; }
struct OpsOf<R> {
  static bool scalar(void*, const Scalar& v) { return v.kind == Scalar::Kind::Null; }
  static void* object(void* o) { return o; }
  static Slot field(void* record, std::string_view key, const std::string& where) {
    Slot slot;
    std::apply(
        [&](const auto&... f) {
          // The first field whose key matches takes the value; the others are skipped.
          (void)((KeyMatches(key, f.key) ? (slot = slotOf(as<R>(record).*(f.member), where + "." + f.key), true)
                                         : false) ||
                 ...);
        },
        Schema<R>::fields);
    return slot;
  }
  static constexpr Ops ops{Schema<R>::name, scalar, object, field};
};

// The entry points' targets: a record, a list of records, or a record that may be null.
template <class T>
struct Top {
  static Slot slot(T& out) {
    Slot s = slotOf(out, Schema<T>::name);
    s.top = true;
    return s;
  }
};
template <class R>
struct Top<std::vector<R>> {
  static bool scalar(void*, const Scalar& v) { return v.kind == Scalar::Kind::Null; }
  static void* array(void* o) { return o; }
  static constexpr Ops ops{"array", scalar, nullptr, nullptr, array, appendItem<R>};
  static Slot slot(std::vector<R>& out) { return Slot{&ops, &out, std::string("[]") + Schema<R>::name, true}; }
};
template <class R>
struct Top<std::optional<R>> {
  static bool scalar(void*, const Scalar& v) { return v.kind == Scalar::Kind::Null; }
  static void* object(void* o) { return &as<std::optional<R>>(o).emplace(); }
  static constexpr Ops ops{Schema<R>::name, scalar, object, OpsOf<R>::field};
  static Slot slot(std::optional<R>& out) { return Slot{&ops, &out, Schema<R>::name, true}; }
};

// Fills one destination from the events. The first error is kept and every
// later event ignored; the parse still runs to its end, so that a syntax
// error anywhere in the value is the one reported.
//
// Given the text to own, a long string that fills a text field is not copied:
// the field waits for it, and once the parse is done the longest one takes
// the text's own buffer (an export answer holds its file once, not twice).
// Any text field qualifies, whatever record it belongs to, as long as no
// list holds it (a list's growth would move the waiting field).
class Filler final : public EventSink {
 public:
  Filler(Slot root, size_t budget, const std::string* owned = nullptr)
      : root_(std::move(root)), budget_(budget), owned_(owned) {}

  std::optional<std::string> error;

  void Value(const Scalar& v) override {
    if (error) return;
    Slot s = next();
    if (s.ops == nullptr) return;
    if (v.kind == Scalar::Kind::String) {
      if (!spend(v.Text().size())) return;
      if (s.ops == &OpsOf<std::string>::ops && waitFor(as<std::string>(s.object), v)) return;
    }
    if (!s.ops->scalar(s.object, v)) refuse(describe(v), s);
  }
  void StartObject() override { open("object", &Ops::object); }
  void Key(std::string_view key) override {
    if (error) return;
    Frame& f = stack_.back();
    f.pending = f.ops == nullptr ? Slot{} : f.ops->field(f.container, key, f.where);
  }
  void EndObject() override { close(); }
  void StartArray() override { open("array", &Ops::array); }
  void EndArray() override { close(); }

  // Gives the waiting fields their strings: the longest takes the buffer of
  // `text` (the owned text), the others are copied from it before that.
  void Settle(std::string&& text) {
    if (waiting_.empty()) return;
    auto longest = std::ranges::max_element(waiting_, {}, &Waiting::size);
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (it != longest) it->field->assign(text, it->at, it->size);
    }
    // The string moves to the front of the buffer and the rest is cut.
    text.resize(longest->at + longest->size);
    text.erase(0, longest->at);
    *longest->field = std::move(text);
    waiting_.clear();
  }

 private:
  // A text field that takes its string from the owned text after the parse.
  struct Waiting {
    std::string* field;
    size_t at;
    size_t size;
  };

  // An object or array being read; ops null when it is skipped.
  struct Frame {
    const Ops* ops = nullptr;
    void* container = nullptr;
    std::string where;
    Slot pending;  // an object's: where the value of the last key goes
  };

  Slot root_;
  size_t budget_;
  const std::string* owned_;
  std::vector<Waiting> waiting_;
  std::vector<Frame> stack_;

  // A string for `field`: true when the field waits for it instead of a copy.
  bool waitFor(std::string& field, const Scalar& v) {
    // A later string for the same field replaces the one it waited for.
    std::erase_if(waiting_, [&](const Waiting& w) { return w.field == &field; });
    if (owned_ == nullptr || !v.elided) return false;
    const std::less<const char*> before;
    const char* begin = owned_->data();
    if (before(v.elided->data(), begin) || before(begin + owned_->size(), v.elided->data() + v.elided->size())) {
      return false;
    }
    if (std::ranges::any_of(stack_, [](const Frame& f) { return f.ops != nullptr && f.ops->item != nullptr; })) {
      return false;
    }
    field.clear();
    waiting_.push_back(Waiting{&field, static_cast<size_t>(v.elided->data() - begin), v.elided->size()});
    return true;
  }

  // Where the value that starts now goes.
  Slot next() {
    if (stack_.empty()) return std::move(root_);
    Frame& f = stack_.back();
    if (f.ops == nullptr) return Slot{};
    if (f.ops->item == nullptr) return std::move(f.pending);
    return f.ops->item(f.container, f.where, [this](size_t bytes) { return spend(bytes); });
  }
  // An object or array starts: filled through `start` of its slot's type, or skipped.
  void open(const char* kind, void* (*Ops::*start)(void*)) {
    if (error) return;
    Slot s = next();
    if (s.ops == nullptr) return stack_.push_back(Frame{});
    auto* container = s.ops->*start;
    if (container == nullptr) return refuse(kind, s);
    stack_.push_back(Frame{s.ops, container(s.object), std::move(s.where), Slot{}});
  }
  void close() {
    if (!error) stack_.pop_back();
  }
  bool spend(size_t bytes) {
    if (bytes <= budget_) {
      budget_ -= bytes;
      return true;
    }
    error = "json: the values would take more than " + std::to_string(kBudgetPerByte) +
            " times the size of the text in memory";
    return false;
  }
  void refuse(const std::string& what, const Slot& s) {
    error = s.top ? "json: cannot read " + what + " into " + s.where
                  : "json: cannot read " + what + " into field " + s.where + " of type " + s.ops->typeName;
  }
};

// Reads `text`. With `owned` (the same text, the reader's to take), long
// strings take its buffer instead of a copy; `text` then only sizes the
// budget, as a repair may replace what it views.
template <class T>
Result<T> read(std::string_view text, bool whole, std::string* owned = nullptr) {
  T out{};
  Filler filler(Top<T>::slot(out), kBudgetPerByte * text.size() + kBudgetAllowance, owned);
  auto st = owned != nullptr ? ParseEventsInPlace(*owned, whole, filler) : ParseEvents(text, whole, filler);
  if (!st) return std::unexpected(st.error());
  if (filler.error) return Fail(std::move(*filler.error));
  if (owned != nullptr) filler.Settle(std::move(*owned));
  return out;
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
Result<T> TakeFirstValue(std::string&& text) {
  return read<T>(text, false, &text);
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
  template Result<T> TakeFirstValue<T>(std::string&&);        \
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
VEXLAT_JSON_TYPE(Conf)

#undef VEXLAT_JSON_TYPE

}  // namespace vexlat::domain
