#pragma once

#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace vexlat::domain {

// Supported T: Language, Project, Platform, CodecFile, Version, std::vector<Project>,
// std::vector<Platform>, std::optional<CodecFile> (JSON null -> nullopt) and Conf.
// JSON null for a vector gives an empty vector, for a record the empty record.

// Reads one JSON value from the start of `text`; whatever follows it is ignored.
template <class T>
Result<T> ReadFirstValue(std::string_view text);

// ReadFirstValue on a text handed over: the first long string that fills a
// field keeps the text's own buffer instead of a copy of it.
template <class T>
Result<T> TakeFirstValue(std::string&& text);

// Reads a whole document: white space may surround the value, anything else fails.
template <class T>
Result<T> ReadDocument(std::string_view text);

// Two-space indent, every field in declaration order, no line break at the end.
template <class T>
Result<std::string> WriteIndented(const T& value);

// Instantiated for each supported T in json_read.cpp and json_write.cpp.
#define VEXLAT_JSON_TYPES(X) \
  X(Language)                \
  X(Project)                 \
  X(Platform)                \
  X(CodecFile)               \
  X(Version)                 \
  X(std::vector<Project>)    \
  X(std::vector<Platform>)   \
  X(std::optional<CodecFile>) \
  X(Conf)

}  // namespace vexlat::domain
