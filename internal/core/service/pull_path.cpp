/*
 * Builds the request path of an export and the folder a pulled file goes into, by joining strings
 * without touching the disk. ExportPath encodes its values one by one and stops at the first it
 * refuses. LanguageFolder joins the user's path, with its separators made uniform, to the folder
 * part that the platform's layout gives.
 */
#include "internal/core/service/pull_path.hpp"

#include <utility>

#include "internal/core/domain/quoted.hpp"

namespace vexlat::service {

namespace {

// RFC 3986's unreserved characters: the only bytes a segment carries as they are.
bool isUnreserved(unsigned char c) {
  // The ranges are spelled out, so the locale has no say, and bytes from 0x80 up always get
  // encoded.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Appends "/" and `value` as one percent-encoded segment, or refuses a value that
// names none; `what` says which value it is.
Status appendSegment(std::string& path, std::string_view what, std::string_view value) {
  // Dots are unreserved, so encoding would leave "." and ".." as they are; they have to be refused
  // here. "..." is an ordinary name and passes.
  if (value.empty() || value == "." || value == "..") {
    return Fail("Refusing the " + std::string(what) + " " + domain::Quoted(value) +
                ": an empty, \".\" or \"..\" value cannot be a part of the request's path");
  }
  static constexpr char hex[] = "0123456789ABCDEF";
  path.push_back('/');
  for (const char c : value) {
    // A plain char may be negative, and shifting it would then index outside `hex`.
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      path.push_back(c);
    } else {
      path.push_back('%');
      // The high half comes first: byte 0xC3 becomes "%C3".
      path.push_back(hex[byte >> 4]);
      path.push_back(hex[byte & 0xF]);
    }
  }
  return {};
}

}  // namespace

Result<std::string> ExportPath(std::string_view projectId, std::string_view languageCode, std::string_view platform) {
  std::string path = "/codec/export";
  for (const auto& [what, value] : {std::pair<std::string_view, std::string_view>{"project id", projectId},
                                    {"language code", languageCode},
                                    {"platform", platform}}) {
    // The values are tried in path order, so when several are bad the error names the first.
    if (auto appended = appendSegment(path, what, value); !appended) return std::unexpected(std::move(appended.error()));
  }
  return path;
}

std::string FolderPart(const domain::Platform& layout, const domain::Language& language) {
  if (!layout.HasLangDir) return {};
  std::string folder;
  // With the code in front, the main language gets no special folder, and LangDirPrefix is not
  // used.
  if (layout.LangCodeAsPrefix) {
    folder.append(language.Code).append(layout.LangDirSeparator).append(layout.LangDirSuffix);
  } else if (language.Main) {
    // The main language's folder carries neither separator nor code: "values/" beside
    // "values-fr/".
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
  // No "/" is put between the two parts. A path without a final slash runs on into what follows,
  // so "locales" and "fr.json" end up as "localesfr.json" in a flat layout.
  return UserPath(translationsPath) + FolderPart(layout, language);
}

std::string ContainingFolder(std::string_view translationsPath) {
  // Converted before the search, so a path written with "\" is cut at its last separator too.
  const std::string path = UserPath(translationsPath);
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // The slash itself is kept: "a/b" gives "a/".
  return path.substr(0, slash + 1);
}

}  // namespace vexlat::service
