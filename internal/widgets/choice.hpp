#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace widgets {

// The rows [first, end) that a window shows.
struct RowWindow {
  std::size_t first = 0;
  std::size_t end = 0;
  bool operator==(const RowWindow&) const = default;
};

// The window of at most `height` rows (0: no limit) over `rows` rows that shows
// `pointer`, moved as little as possible from where it began before
// (`previousFirst`): a pointer that leaves it at the bottom becomes its last
// row, at the top its first.
RowWindow WindowOfRows(std::size_t rows, std::size_t pointer, std::size_t previousFirst, std::size_t height);

// A list of rows to choose from: the rows, a pointer that wraps around at both
// ends, and the window of rows that follows the pointer when not every row fits.
// Drawing a row and what a choice does are the owner's.
template <class Row>
class Choice {
 public:
  Choice() = default;
  explicit Choice(std::vector<Row> rows) : rows_(std::move(rows)) {}

  // New rows; the pointer stays where it was, brought into range.
  void SetRows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    if (rows_.empty()) pointer_ = 0;
    else if (pointer_ >= rows_.size()) pointer_ = rows_.size() - 1;
  }

  const std::vector<Row>& Rows() const { return rows_; }
  bool Empty() const { return rows_.empty(); }
  std::size_t Pointer() const { return pointer_; }
  const Row& Current() const { return rows_[pointer_]; }  // not on an empty choice

  // "up" or "k" and "down" or "j" move the pointer, wrapping at both ends (and
  // do nothing without rows); true when the key was one of them.
  bool Update(std::string_view key) {
    const std::size_t n = rows_.size();
    if (key == "up" || key == "k") {
      if (n > 0) pointer_ = (pointer_ + n - 1) % n;
      return true;
    }
    if (key == "down" || key == "j") {
      if (n > 0) pointer_ = (pointer_ + 1) % n;
      return true;
    }
    return false;
  }

  // The rows to draw in at most `height` rows (0: all of them). The window is
  // remembered, so that it moves only when the pointer leaves it.
  RowWindow Window(std::size_t height) {
    const RowWindow window = WindowOfRows(rows_.size(), pointer_, first_, height);
    first_ = window.first;
    return window;
  }

  // The window's rows, one line each ending in "\n": `marker` before the
  // pointer's row and `blank` before the others, then `caption(row)`.
  template <class Caption>
  std::string View(std::size_t height, std::string_view marker, std::string_view blank, Caption caption) {
    const RowWindow window = Window(height);
    std::string out;
    for (std::size_t i = window.first; i < window.end; ++i) {
      out += i == pointer_ ? marker : blank;
      out += caption(rows_[i]);
      out += '\n';
    }
    return out;
  }

 private:
  std::vector<Row> rows_;
  std::size_t pointer_ = 0;
  std::size_t first_ = 0;
};

}  // namespace widgets
