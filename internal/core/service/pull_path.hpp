#pragma once

#include <string>
#include <string_view>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

// Where a pulled file goes: pure functions of the configuration and the answer.
namespace vexlat::service {

// "/codec/export/{projectId}/{languageCode}/{platform}" filled by three single
// replacements, in this order, each of the first occurrence in the text so far.
std::string ExportPath(std::string_view projectId, std::string_view languageCode, std::string_view platform);

// The translations path followed by the language's folder part (nothing when
// the platform keeps all files in one folder).
std::string LanguageFolder(std::string_view translationsPath, const domain::Platform& layout,
                           const domain::Language& language);

// The translations path up to and including its last "/"; empty (the working
// folder) when it holds none.
std::string ContainingFolder(std::string_view translationsPath);

// Accepts `target` only when it lies strictly below `containingFolder`, both
// cleaned lexically; the refusal names `filename` as the service sent it (the
// screen that shows the error makes it harmless).
Status CheckContained(std::string_view containingFolder, std::string_view target, std::string_view filename);

}  // namespace vexlat::service
