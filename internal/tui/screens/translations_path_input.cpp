#include "internal/tui/screens/translations_path_input.hpp"

#include "internal/core/conf/conf.hpp"
#include "internal/tui/screens/generate_conf.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<TranslationsPathInputScreen> NewTranslationsPathInputScreen() {
  return std::make_unique<TranslationsPathInputScreen>();
}

InputStart TranslationsPathInputTraits::Start() {
  // In the wizard the record is in memory by now (the setters made it), so
  // this cannot fail; if it ever did, the field would simply start empty.
  auto record = conf::Instance();
  if (!record) return {};
  const std::string& path = (*record)->PlatformMetadata.DefaultPath;
  return {path, path};
}

void TranslationsPathInputTraits::Store(std::string value) { conf::SetTranslationsPath(std::move(value)); }

std::unique_ptr<Screen> TranslationsPathInputTraits::Next(Model& model) { return NewGenerateConfScreen(model.Width); }

}  // namespace vexlat::tui::screens
