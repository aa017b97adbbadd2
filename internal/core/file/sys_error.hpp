#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "internal/core/domain/quoted.hpp"
#include "internal/core/error.hpp"

namespace vexlat::file {

// Errors of the system read "<operation> <path>: <reason>"; the path's line
// breaks escaped, as it may hold a name the service chose.
inline std::unexpected<Error> SysError(std::string_view op, std::string_view path, int err) {
  return Fail(std::string(op) + " " + domain::EscapedLineBreaks(path) + ": " + std::strerror(err));
}

// `folder` as written ("" or "." for the working folder, with or without a
// final "/") followed by `name`, for the texts of errors.
inline std::string ShownPath(std::string_view folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  std::string shown(folder);
  if (shown.back() != '/') shown.push_back('/');
  return shown.append(name);
}

// Takes the first element off the "/"-separated `path` and returns it.
inline std::string TakeFirstElement(std::string_view& path) {
  const auto slash = path.find('/');
  std::string element(path.substr(0, slash));
  path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  return element;
}

}  // namespace vexlat::file
