#pragma once

#include <string>
#include <string_view>

#include "internal/core/domain/records.hpp"

// Where a pulled file goes, as the layout builds it: pure functions of the
// configuration and the answer. Whether it may go there is the guard's call
// (pull_guard.hpp).
namespace vexlat::service {

// "/codec/export/{projectId}/{languageCode}/{platform}" filled by three single
// replacements, in this order, each of the first occurrence in the text so far.
std::string ExportPath(std::string_view projectId, std::string_view languageCode, std::string_view platform);

// The language's folder part, ending in "/": nothing when the platform keeps
// all files in one folder.
std::string FolderPart(const domain::Platform& layout, const domain::Language& language);

// The translations path as the file system will see it: "\" becomes "/" on
// every system, so the path judged is the path written whatever system wrote it.
std::string UserPath(std::string_view translationsPath);

// The translations path (as UserPath gives it) followed by the language's folder part.
std::string LanguageFolder(std::string_view translationsPath, const domain::Platform& layout,
                           const domain::Language& language);

// The translations path (as UserPath gives it) up to and including its last
// "/"; empty (the working folder) when it holds none.
std::string ContainingFolder(std::string_view translationsPath);

}  // namespace vexlat::service
