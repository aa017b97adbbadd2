// The wizard's last question: the translations folder, starting from the
// chosen platform's default path.
#include "internal/core/conf/conf.hpp"
#include "internal/core/service/pull_guard.hpp"
#include "internal/tui/screens/steps.hpp"
#include "internal/tui/screens/text_input_screen.hpp"

namespace vexlat::tui::screens {
namespace {

// The chosen platform's default path, when it may be offered. The service
// chose it: a path that is rooted, climbs, is hidden, names what a tool obeys
// or names no translations folder is neither the field's value nor its
// placeholder, since Enter would make it the user's own. In the wizard the record is in memory by now (the setters
// made it), so the read cannot fail; if it ever did, the field would simply
// start empty.
std::string defaultPath() {
  auto record = conf::Instance();
  if (!record) return "";
  const std::string& offered = (*record)->PlatformMetadata.DefaultPath;
  if (!service::GuardDefaultPath(offered)) return "";
  return offered;
}

}  // namespace

std::unique_ptr<TranslationsPathInputScreen> NewTranslationsPathInputScreen() {
  const std::string path = defaultPath();
  return std::make_unique<TextInputScreen>(TextInputStep{
      .title = "Enter the path to the translations folder (required)",
      .placeholder = path,
      .value = path,
      .masked = false,
      .requiredMessage = "Translations Path is required!",
      .store = [](std::string path) { conf::SetTranslationsPath(std::move(path)); },
      .next = [](const Model& model) { return NextScreen(Step::TranslationsPathInput, model); },
  });
}

}  // namespace vexlat::tui::screens
