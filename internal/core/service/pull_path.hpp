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

// Checks `target` (a language folder followed by the file's name) and returns
// the path to write: `target` cleaned lexically, so that a ".." never passes
// through a symbolic link. Refused, with an error that names `filename` as the
// service sent it (the screen that shows it makes it harmless): a target not
// strictly below `containingFolder`, one with a version-control element (.git,
// .hg, .svn, .bzr) and the configuration file of `workingFolder` (absolute;
// empty when unknown, then relative targets are compared as they stand).
Result<std::string> CheckTarget(std::string_view containingFolder, std::string_view target,
                                std::string_view filename, std::string_view workingFolder);

// The refusal of a file that would replace the configuration file vexlat.json.
std::unexpected<Error> RefuseAsConfiguration(std::string_view filename);

// The checked path of a language's file: LanguageFolder, then the file's name,
// through CheckTarget below the translations path's containing folder.
Result<std::string> TargetPath(std::string_view translationsPath, const domain::Platform& layout,
                               const domain::Language& language, std::string_view filename,
                               std::string_view workingFolder);

}  // namespace vexlat::service
