#include "internal/term/renderer.hpp"

#include "internal/term/width.hpp"
#include "internal/term/wrap.hpp"

namespace term {
void Renderer::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  repaint_ = true;
}

std::string Renderer::Render(std::string_view view) {
  std::vector<std::string> lines = SplitLines(view);
  if (width_ > 0)
    for (auto& line : lines) line = TruncateToWidth(line, width_);
  if (height_ > 0 && lines.size() > static_cast<std::size_t>(height_))
    lines.erase(lines.begin(), lines.end() - height_);
  if (!repaint_ && lines == lines_) return {};

  std::string out = "\r";
  if (lines_.size() > 1) out += "\x1b[" + std::to_string(lines_.size() - 1) + "A";
  const bool full = repaint_ || lines_.empty();
  if (repaint_ && !lines_.empty()) out += "\x1b[J";  // a resize may have moved old text anywhere below
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    if (!full && i < lines_.size() && lines_[i] == lines[i]) continue;
    out += lines[i];
    // At the last column the cursor waits to wrap and an erase would take the
    // last character with it, so a full-width line needs none.
    if (width_ <= 0 || StringWidth(lines[i]) < width_) out += "\x1b[K";
  }
  if (!full && lines_.size() > lines.size()) out += "\r\n\x1b[J\x1b[A";  // clear what the old frame left
  out += "\r";
  lines_ = std::move(lines);
  repaint_ = false;
  return out;
}

std::string Renderer::Finish() const {
  if (lines_.empty()) return {};
  return "\r\x1b[2K";
}

}  // namespace term
