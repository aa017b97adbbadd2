#include <algorithm>
#include <optional>

#include "internal/core/conf/conf.hpp"
#include "internal/core/domain/quoted.hpp"
#include "internal/core/file/file.hpp"
#include "internal/core/network/request.hpp"
#include "internal/core/service/pull_guard.hpp"
#include "internal/core/service/pull_path.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {
namespace {

// vexlat.json's languages that the options choose, in vexlat.json's order.
Result<std::vector<const domain::Language*>> chosenLanguages(const std::vector<domain::Language>& listed,
                                                            const std::vector<std::string>& codes) {
  for (const std::string& code : codes) {
    const bool known = std::any_of(listed.begin(), listed.end(),
                                   [&code](const domain::Language& language) { return language.Code == code; });
    if (!known) return Fail("vexlat.json lists no language " + domain::Quoted(code));
  }
  std::vector<const domain::Language*> chosen;
  for (const domain::Language& language : listed) {
    if (codes.empty() || std::find(codes.begin(), codes.end(), language.Code) != codes.end()) {
      chosen.push_back(&language);
    }
  }
  return chosen;
}

}  // namespace

Status Pull(const PullOptions& options, const PullReport& report, std::string_view baseUrl) {
  auto conf = conf::Instance();
  if (!conf) return std::unexpected(std::move(conf.error()));
  const conf::Conf& config = **conf;
  if (!config.Languages) {
    if (options.languages.empty()) return {};
    return Fail("vexlat.json lists no language " + domain::Quoted(options.languages.front()));
  }
  auto chosen = chosenLanguages(*config.Languages, options.languages);
  if (!chosen) return std::unexpected(std::move(chosen.error()));

  const std::size_t count = chosen->size();
  std::size_t index = 0;
  for (const domain::Language* chosenLanguage : *chosen) {
    const domain::Language& language = *chosenLanguage;
    if (report.Progress) report.Progress(++index, count, language.Code);
    // A value that cannot be one segment of the path ends the pull before its request.
    auto path = ExportPath(config.ProjectId, language.Code, config.Platform);
    if (!path) return std::unexpected(std::move(path.error()));
    network::Attempts attempts{.policy = options.retry, .timeout = options.timeout};
    if (report.Retrying) {
      attempts.onRetry = [&report, &language](const Error& failure, int next, int most,
                                              std::chrono::milliseconds wait) {
        report.Retrying(language.Code, failure, next, most, wait);
      };
    }
    auto answer = network::Get<std::optional<domain::CodecFile>>(*path, baseUrl, attempts);
    if (!answer) return std::unexpected(std::move(answer.error()));
    const std::optional<domain::CodecFile>& file = *answer;
    if (!file) return Fail("The service sent no file for the language " + domain::Quoted(language.Code));

    // The file is written where the guard placed it, never through the raw name.
    auto place = GuardPullTarget(config.TranslationsPath, config.PlatformMetadata, language, file->Filename);
    if (!place) return std::unexpected(std::move(place.error()));
    const std::string landing = place->containingFolder + place->relativePath;
    if (report.Placed) report.Placed(landing);
    // A dry run judges the file without touching the disk, and tells it as written.
    file::Saved saved = file::Saved::Written;
    if (options.dryRun) {
      auto judged = file::CheckBase64ToFile(file->Base64, place->containingFolder, place->elements);
      if (!judged) return judged;
    } else {
      auto written = file::SaveBase64ToFile(file->Base64, place->containingFolder, place->elements);
      if (!written) return std::unexpected(std::move(written.error()));
      saved = *written;
    }
    const auto& tell = saved == file::Saved::Written ? report.Written : report.Unchanged;
    if (tell) {
      if (auto status = tell(landing); !status) return status;
    }
  }
  return {};
}

}  // namespace vexlat::service
