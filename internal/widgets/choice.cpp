/*
 * Works out which rows of a long list are visible, from its arguments alone.
 */
#include "internal/widgets/choice.hpp"

#include <algorithm>

namespace widgets {

RowWindow WindowOfRows(std::size_t rows, std::size_t pointer, std::size_t previousFirst, std::size_t height) {
  if (height == 0 || rows <= height) return RowWindow{0, rows};
  pointer = std::min(pointer, rows - 1);
  // The list may have shrunk: 10 rows, height 4 and an old start of 30 begin at 6.
  std::size_t first = std::min(previousFirst, rows - height);
  if (pointer < first) first = pointer;
  if (pointer >= first + height) first = pointer + 1 - height;
  return RowWindow{first, first + height};
}

}  // namespace widgets
