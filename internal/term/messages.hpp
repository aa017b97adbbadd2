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

// The clock whose time a timer's message carries: the wall clock, as a time stamp.
// Waits and deadlines are measured on std::chrono::steady_clock instead.
using WallClock = std::chrono::system_clock;

}  // namespace term
