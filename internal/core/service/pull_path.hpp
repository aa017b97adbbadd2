#pragma once

#include <string>
#include <string_view>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

// Where a pulled file goes, as the layout builds it: pure functions of the
// configuration and the answer. Whether it may go there is the guard's call
// (pull_guard.hpp).
namespace vexlat::service {

// "/codec/export/{projectId}/{languageCode}/{platform}" with each value as one
// path segment: every byte but letters, digits and "-._~" percent-encoded, "/"
// included, so no value can reach another path of the service or add a
// placeholder. A value that is empty, "." or ".." names no segment (it would be
// dropped or climb) and is refused, naming it.
Result<std::string> ExportPath(std::string_view projectId, std::string_view languageCode, std::string_view platform);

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
