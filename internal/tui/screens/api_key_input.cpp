#include "internal/tui/screens/api_key_input.hpp"

#include "internal/core/conf/conf.hpp"
#include "internal/tui/screens/project_list.hpp"

namespace vexlat::tui::screens {

std::unique_ptr<ApiKeyInputScreen> NewApiKeyInputScreen() { return std::make_unique<ApiKeyInputScreen>(); }

void ApiKeyInputTraits::Store(std::string value) { conf::SetApiKey(std::move(value)); }

std::unique_ptr<Screen> ApiKeyInputTraits::Next(Model&) { return NewProjectListScreen(); }

}  // namespace vexlat::tui::screens
