#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// A "/"-separated path split into its elements by one function, so that the
// pull's guard, which judges each element, and the writer, which walks them,
// read the same elements.
namespace vexlat {

// One element of a path and the offset in the path where it begins.
struct PathElement {
  std::string_view name;
  std::size_t offset = 0;
};

// `path` split at every "/". Empty elements are kept (a leading "/" gives an
// empty first one, "a//b" an empty middle one, a final "/" an empty last one),
// so that each reader decides what an empty element means; "" gives one empty
// element.
inline std::vector<PathElement> SplitPath(std::string_view path) {
  std::vector<PathElement> out;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    out.push_back({path.substr(start, end - start), start});
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

}  // namespace vexlat
