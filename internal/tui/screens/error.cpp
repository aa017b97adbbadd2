#include "internal/tui/screens/error.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "internal/faces/texts.hpp"
#include "internal/term/wrap.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/styles/styles.hpp"
#include "internal/tui/utils/utils.hpp"

namespace vexlat::tui::screens {
namespace {

constexpr std::string_view kSign = "⛔";

// The message and the sign wrapped to the columns inside the frame, each line
// styled on its own so that the sign stands right after the last character.
std::string wrapped(const std::string& shown, std::int64_t terminalWidth) {
  const int width = static_cast<int>(std::clamp<std::int64_t>(terminalWidth - 4, 1, 1 << 20));
  std::vector<std::string> lines = term::WrapToWidth(shown + std::string(kSign), width);
  std::string& last = lines.back();
  // The sign is the text's last character, so it ends the last line (unless a
  // joiner fused it with the character before: then that whole line is styled).
  const bool signApart = last.ends_with(kSign);
  if (signApart) last.resize(last.size() - kSign.size());
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\n";
    out += styles::ErrorStyle.Render(lines[i]);
  }
  if (signApart) out += kSign;
  return out;
}

}  // namespace

std::unique_ptr<ErrorScreen> NewErrorScreen(std::string message) {
  return std::make_unique<ErrorScreen>(std::move(message));
}

std::string ErrorScreen::View(Model& model) {
  const std::string shown = faces::shownErrorText(message_);
  // Until the width is known the text is not wrapped; after, it is wrapped so
  // that no status code, file name or library message is cut at the edge. A
  // text taller than the window loses its first lines, as every view does.
  const std::string text =
      model.Width > 0 ? wrapped(shown, model.Width) : styles::ErrorStyle.Render(shown) + std::string(kSign);
  return utils::Pad(text + "\n\n" + styles::HintStyle.Render(kHint));
}

}  // namespace vexlat::tui::screens
