#pragma once

#include <chrono>
#include <string>

namespace term {

// One key press, named as screens compare it: "enter", "esc", "ctrl+c", "up",
// "q", "alt+q", "[pasted text]" ...
struct KeyMsg {
  std::string name;
};

// The terminal's size in columns and rows.
struct WindowSizeMsg {
  int width = 0;
  int height = 0;
};

using Clock = std::chrono::system_clock;

}  // namespace term
