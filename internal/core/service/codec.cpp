#include <optional>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/quoted.hpp"
#include "internal/core/file/file.hpp"
#include "internal/core/network/request.hpp"
#include "internal/core/service/pull_file.hpp"
#include "internal/core/service/pull_guard.hpp"
#include "internal/core/service/pull_parallel.hpp"
#include "internal/core/service/pull_path.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Result<std::string> SaveExport(const conf::Conf& config, const domain::Language& language,
                               const std::optional<domain::CodecFile>& file, file::PullFolders& folders) {
  if (!file) return Fail("The service sent no file for the language " + domain::Quoted(language.Code));
  // The file is written where the guard placed it, never through the raw name.
  auto place = GuardPullTarget(config.TranslationsPath, config.PlatformMetadata, language, file->Filename);
  if (!place) return std::unexpected(std::move(place.error()));
  if (auto status = file::SaveBase64ToFile(file->Base64, place->containingFolder, place->elements, &folders);
      !status) {
    return std::unexpected(std::move(status.error()));
  }
  return place->containingFolder + place->relativePath;
}

Status Pull(const PullOptions& options, const PullReport& report, std::string_view baseUrl) {
  auto conf = conf::Instance();
  if (!conf) return std::unexpected(std::move(conf.error()));
  const conf::Conf& config = **conf;
  if (!config.Languages) return {};
  if (options.jobs > 1) return PullInParallel(config, options, report, baseUrl);

  const std::size_t count = config.Languages->size();
  file::PullFolders folders;
  std::size_t index = 0;
  for (const domain::Language& language : *config.Languages) {
    if (report.Progress) report.Progress(++index, count, language.Code);
    // A value that cannot be one segment of the path ends the pull before its request.
    auto path = ExportPath(config.ProjectId, language.Code, config.Platform);
    if (!path) return std::unexpected(std::move(path.error()));
    auto answer = network::Get<std::optional<domain::CodecFile>>(*path, baseUrl, options.attempts);
    if (!answer) return std::unexpected(std::move(answer.error()));
    auto written = SaveExport(config, language, *answer, folders);
    if (!written) return std::unexpected(std::move(written.error()));
    if (report.Written) {
      if (auto status = report.Written(*written); !status) return status;
    }
  }
  return {};
}

Status Pull(const PullReport& report, std::string_view baseUrl) { return Pull(PullOptions{}, report, baseUrl); }

}  // namespace vexlat::service
