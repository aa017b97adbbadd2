#pragma once

#include <filesystem>
#include <string_view>

namespace vexlat::file {

// A UTF-8 path as std::filesystem takes it on every system: from a char8_t
// string, so that Windows does not read the bytes in its ANSI code page.
inline std::filesystem::path FsPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace vexlat::file
