#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace term {

// Turns views into the bytes that draw them inline, below the prompt, in the
// normal screen buffer. Pure: returns bytes, writes nothing. Between frames the
// cursor rests at the start of the frame's last line.
class Renderer {
 public:
  // Width 0 means unknown (no cutting); height 0 means unlimited.
  void Resize(int width, int height);

  // The bytes that turn the last frame into `view`: only changed lines are
  // written, every line is cut to the width, a frame taller than the window
  // loses lines from the top, and lines the last frame had beyond the new one
  // are cleared. Empty when nothing changed.
  std::string Render(std::string_view view);

  // The bytes that end the run after the last frame: erase its last line and
  // leave the cursor at that line's start.
  std::string Finish() const;

  int Width() const { return width_; }

 private:
  std::vector<std::string> lines_;  // as drawn (cut) last time
  int width_ = 0;
  int height_ = 0;
  bool repaint_ = false;
};

}  // namespace term
