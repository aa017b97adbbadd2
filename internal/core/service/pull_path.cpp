#include "internal/core/service/pull_path.hpp"

#include <algorithm>
#include <vector>

#include "internal/core/service/protected_name.hpp"

namespace vexlat::service {

namespace {

void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value) {
  if (auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
}

struct CleanPath {
  bool absolute = false;
  std::vector<std::string_view> elements;
};

// Lexical cleaning with "/" alone as the separator; written here because
// std::filesystem's lexically_normal keeps a trailing empty element and treats
// ".." below the root differently.
CleanPath clean(std::string_view path) {
  CleanPath out;
  out.absolute = path.starts_with('/');
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view element = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (element.empty() || element == ".") continue;
    if (element != "..") {
      out.elements.push_back(element);
    } else if (!out.elements.empty() && out.elements.back() != "..") {
      out.elements.pop_back();
    } else if (!out.absolute) {
      out.elements.push_back(element);  // a leading ".." of a relative path stays
    }  // ".." directly below the root is dropped
  }
  return out;
}

bool strictlyBelow(const CleanPath& folder, const CleanPath& target) {
  if (folder.absolute != target.absolute) return false;
  if (target.elements.size() <= folder.elements.size()) return false;
  for (std::size_t i = 0; i < folder.elements.size(); ++i) {
    if (target.elements[i] != folder.elements[i]) return false;
  }
  for (std::size_t i = folder.elements.size(); i < target.elements.size(); ++i) {
    if (target.elements[i] == "..") return false;
  }
  return true;
}

bool namesVersionControl(const CleanPath& path) {
  for (std::string_view element : path.elements) {
    if (IsVersionControlName(element)) return true;
  }
  return false;
}

// Whether `target` is the file vexlat.json (in any case) of the working folder.
bool namesWorkingConf(const CleanPath& target, std::string_view rawTarget, std::string_view workingFolder) {
  if (target.elements.empty() || !IsConfName(target.elements.back())) return false;
  std::string full;
  if (!target.absolute && !workingFolder.empty()) {
    full.append(workingFolder).append("/").append(rawTarget);
  } else {
    full.append(rawTarget);
  }
  const CleanPath fullPath = clean(full);
  const CleanPath working = clean(workingFolder);
  return fullPath.absolute == working.absolute && fullPath.elements.size() == working.elements.size() + 1 &&
         std::equal(working.elements.begin(), working.elements.end(), fullPath.elements.begin());
}

std::string joinElements(const CleanPath& path) {
  std::string out = path.absolute ? "/" : "";
  for (std::size_t i = 0; i < path.elements.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(path.elements[i]);
  }
  return out;
}

}  // namespace

std::string ExportPath(std::string_view projectId, std::string_view languageCode, std::string_view platform) {
  std::string path = "/codec/export/{projectId}/{languageCode}/{platform}";
  replaceFirst(path, "{projectId}", projectId);
  replaceFirst(path, "{languageCode}", languageCode);
  replaceFirst(path, "{platform}", platform);
  return path;
}

std::string LanguageFolder(std::string_view translationsPath, const domain::Platform& layout,
                           const domain::Language& language) {
  std::string folder(translationsPath);
  if (!layout.HasLangDir) return folder;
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

std::string ContainingFolder(std::string_view translationsPath) {
  const auto slash = translationsPath.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(translationsPath.substr(0, slash + 1));
}

std::unexpected<Error> RefuseAsConfiguration(std::string_view filename) {
  return Fail("Refusing to write the file \"" + std::string(filename) +
              "\": it would replace the configuration file vexlat.json");
}

Result<std::string> CheckTarget(std::string_view containingFolder, std::string_view target,
                                std::string_view filename, std::string_view workingFolder) {
  const std::string refusal = "Refusing to write the file \"" + std::string(filename) + "\": ";
  const CleanPath cleaned = clean(target);
  // A NUL would cut the path short where the file system reads it, past this check.
  if (target.find('\0') != std::string_view::npos || !strictlyBelow(clean(containingFolder), cleaned)) {
    return Fail(refusal + "its path leads outside the translations folder");
  }
  if (namesVersionControl(cleaned)) return Fail(refusal + "its path leads into version-control data");
  if (namesWorkingConf(cleaned, target, workingFolder)) return RefuseAsConfiguration(filename);
  return joinElements(cleaned);
}

Result<std::string> TargetPath(std::string_view translationsPath, const domain::Platform& layout,
                               const domain::Language& language, std::string_view filename,
                               std::string_view workingFolder) {
  const std::string target = LanguageFolder(translationsPath, layout, language) + std::string(filename);
  return CheckTarget(ContainingFolder(translationsPath), target, filename, workingFolder);
}

}  // namespace vexlat::service
