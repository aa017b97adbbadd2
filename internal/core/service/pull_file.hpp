#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/core/file/file.hpp"

// One language's part of a pull once its answer is in, the same whether the
// requests run one at a time or many at once.
namespace vexlat::service {

// vexlat.json's languages that `codes` choose (all when empty), in vexlat.json's
// order; a code it lacks is an error.
Result<std::vector<const domain::Language*>> ChosenLanguages(const std::vector<domain::Language>& listed,
                                                            const std::vector<std::string>& codes);

// Where a language's file landed: the containing folder as the user wrote
// it, then the cleaned path below it; and whether it already held the bytes.
struct SavedExport {
  std::string path;
  bool unchanged = false;
};

// Writes the file of `answer` (the export of `language`) where the guard
// places it, through the pull's open folders. `placed` (when set) hears the
// path before the write. A dry run judges the file as the write would, writes
// nothing and tells it as written.
Result<SavedExport> SaveExport(const conf::Conf& config, const domain::Language& language,
                               const std::optional<domain::CodecFile>& answer, bool dryRun,
                               const std::function<void(std::string_view path)>& placed, file::PullFolders& folders);

}  // namespace vexlat::service
