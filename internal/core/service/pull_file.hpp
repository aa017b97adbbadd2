#pragma once

#include <optional>
#include <string>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/core/file/file.hpp"

// One language's part of a pull once its answer is in, the same whether the
// requests run one at a time or many at once.
namespace vexlat::service {

// Writes the file of `answer` (the export of `language`) where the guard
// places it, through the pull's open folders, and returns the path it was
// written to: the containing folder as the user wrote it, then the cleaned
// path below it.
Result<std::string> SaveExport(const conf::Conf& config, const domain::Language& language,
                               const std::optional<domain::CodecFile>& answer, file::PullFolders& folders);

}  // namespace vexlat::service
