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

// As ReadFirstValue, but the text is the reader's to take: the longest long
// string that fills a text field (one no list holds) keeps the text's own
// buffer instead of a copy of it.
template <class T>
Result<T> TakeFirstValue(std::string&& text);

// Reads a whole document: white space may surround the value, anything else fails.
template <class T>
Result<T> ReadDocument(std::string_view text);

// Two-space indent, every field in declaration order, no line break at the end.
template <class T>
Result<std::string> WriteIndented(const T& value);

}  // namespace vexlat::domain
