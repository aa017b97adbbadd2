#include <optional>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/quoted.hpp"
#include "internal/core/file/file.hpp"
#include "internal/core/network/request.hpp"
#include "internal/core/service/pull_guard.hpp"
#include "internal/core/service/pull_path.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

Status Pull(const PullReport& report, std::string_view baseUrl) {
  auto conf = conf::Instance();
  if (!conf) return std::unexpected(std::move(conf.error()));
  const conf::Conf& config = **conf;
  if (!config.Languages) return {};

  const std::size_t count = config.Languages->size();
  std::size_t index = 0;
  for (const domain::Language& language : *config.Languages) {
    if (report.Progress) report.Progress(++index, count, language.Code);
    // A value that cannot be one segment of the path ends the pull before its request.
    auto path = ExportPath(config.ProjectId, language.Code, config.Platform);
    if (!path) return std::unexpected(std::move(path.error()));
    auto answer = network::Get<std::optional<domain::CodecFile>>(*path, baseUrl);
    if (!answer) return std::unexpected(std::move(answer.error()));
    const std::optional<domain::CodecFile>& file = *answer;
    if (!file) return Fail("The service sent no file for the language " + domain::Quoted(language.Code));

    // The file is written where the guard placed it, never through the raw name.
    auto place = GuardPullTarget(config.TranslationsPath, config.PlatformMetadata, language, file->Filename);
    if (!place) return std::unexpected(std::move(place.error()));
    auto saved = file::SaveBase64ToFile(file->Base64, place->containingFolder, place->elements);
    if (!saved) return std::unexpected(std::move(saved.error()));
    const auto& tell = *saved == file::Saved::Written ? report.Written : report.Unchanged;
    if (tell) {
      if (auto status = tell(place->containingFolder + place->relativePath); !status) return status;
    }
  }
  return {};
}

}  // namespace vexlat::service
