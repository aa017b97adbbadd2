#pragma once

#include <string>

#include "internal/term/style.hpp"

namespace widgets {

// A progress bar drawn at a given fraction: filled cells "█" in a two-colour
// gradient scaled to the filled part, empty cells "░" in kEmptyColor, then the
// percentage as " %3.0f%%". Width() is the whole width, percentage included.
class Progress {
 public:
  static constexpr const char* kEmptyColor = "#606060";

  Progress(int width, std::string fromColor, std::string toColor);

  void SetWidth(int width);
  int Width() const { return width_; }

  std::string ViewAs(double fraction) const;  // with the output's colour profile
  std::string ViewAs(double fraction, term::ColorProfile profile) const;

 private:
  int width_;
  std::string from_;
  std::string to_;
};

}  // namespace widgets
