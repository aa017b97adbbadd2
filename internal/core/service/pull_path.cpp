#include "internal/core/service/pull_path.hpp"

namespace vexlat::service {

namespace {

void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value) {
  if (auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string ExportPath(std::string_view projectId, std::string_view languageCode, std::string_view platform) {
  std::string path = "/codec/export/{projectId}/{languageCode}/{platform}";
  replaceFirst(path, "{projectId}", projectId);
  replaceFirst(path, "{languageCode}", languageCode);
  replaceFirst(path, "{platform}", platform);
  return path;
}

std::string FolderPart(const domain::Platform& layout, const domain::Language& language) {
  if (!layout.HasLangDir) return {};
  std::string folder;
  if (layout.LangCodeAsPrefix) {
    folder.append(language.Code).append(layout.LangDirSeparator).append(layout.LangDirSuffix);
  } else if (language.Main) {
    folder.append(layout.LangDirPrefix);
  } else {
    folder.append(layout.LangDirPrefix).append(layout.LangDirSeparator).append(language.Code);
  }
  folder.push_back('/');
  return folder;
}

std::string UserPath(std::string_view translationsPath) {
  std::string path(translationsPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string LanguageFolder(std::string_view translationsPath, const domain::Platform& layout,
                           const domain::Language& language) {
  return UserPath(translationsPath) + FolderPart(layout, language);
}

std::string ContainingFolder(std::string_view translationsPath) {
  const std::string path = UserPath(translationsPath);
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

}  // namespace vexlat::service
