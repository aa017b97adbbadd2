/*
 * Pulls the translation files of the configured languages. Pull first makes the checks that need
 * no request: the configuration, the chosen codes and the folder of each language. Then it takes
 * the languages one after another, asks the service for the export and gives the answer to
 * SaveExport, which has the file's place judged before saving it. With more than one job the same
 * checked list goes to PullInParallel instead. The first error ends the sequential pull, and files
 * already written stay.
 */
#include <algorithm>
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

// The result points into `listed`, which must outlive it. Walking `listed` rather than `codes`
// keeps the configuration's order and drops repeats: codes de, en, de against en, fr, de give en,
// de.
Result<std::vector<const domain::Language*>> ChosenLanguages(const std::vector<domain::Language>& listed,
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

Result<SavedExport> SaveExport(const conf::Conf& config, const domain::Language& language,
                               const std::optional<domain::CodecFile>& file, bool dryRun,
                               const std::function<void(std::string_view path)>& placed, file::PullFolders& folders) {
  if (!file) return Fail("The service sent no file for the language " + domain::Quoted(language.Code));
  // The file is written where the guard placed it, never through the raw name.
  auto place = GuardPullTarget(config.TranslationsPath, config.PlatformMetadata, language, file->Filename);
  if (!place) return std::unexpected(std::move(place.error()));
  SavedExport saved{place->containingFolder + place->relativePath, false};
  // Told before the content is decoded, so a path may be announced whose file is then refused.
  if (placed) placed(saved.path);
  // A dry run judges the file without touching the disk, and tells it as written.
  if (dryRun) {
    // Returns with `unchanged` still false, which makes Pull report the file through Written.
    auto judged = file::CheckBase64ToFile(file->Base64, place->containingFolder, place->elements);
    if (!judged) return std::unexpected(std::move(judged.error()));
    return saved;
  }
  auto written = file::SaveBase64ToFile(file->Base64, place->containingFolder, place->elements, &folders);
  if (!written) return std::unexpected(std::move(written.error()));
  saved.unchanged = *written == file::Saved::Unchanged;
  return saved;
}

Status Pull(const PullOptions& options, const PullReport& report, std::string_view baseUrl) {
  auto conf = conf::Instance();
  if (!conf) return std::unexpected(std::move(conf.error()));
  const conf::Conf& config = **conf;
  if (!config.Languages) {
    // With no language list there is nothing to pull, but a language asked for by name still has
    // to be refused.
    if (options.languages.empty()) return {};
    return Fail("vexlat.json lists no language " + domain::Quoted(options.languages.front()));
  }
  auto chosen = ChosenLanguages(*config.Languages, options.languages);
  if (!chosen) return std::unexpected(std::move(chosen.error()));
  // A value that cannot make a language folder ends the pull before any request.
  for (const domain::Language* language : *chosen) {
    if (auto values = GuardLanguageFolder(config.TranslationsPath, config.PlatformMetadata, *language); !values) {
      return values;
    }
  }
  // Placed after the checks above, so that both ways refuse the same configurations.
  if (options.jobs > 1) return PullInParallel(config, *chosen, options, report, baseUrl);

  const std::size_t count = chosen->size();
  // One object for the whole pull, handed to each save.
  file::PullFolders folders;
  std::size_t index = 0;
  for (const domain::Language* chosenLanguage : *chosen) {
    const domain::Language& language = *chosenLanguage;
    if (report.Progress) report.Progress(++index, count, language.Code);
    // A value that cannot be one segment of the path ends the pull before its request.
    auto path = ExportPath(config.ProjectId, language.Code, config.Platform);
    if (!path) return std::unexpected(std::move(path.error()));
    network::Attempts attempts{.policy = options.retry, .timeout = options.timeout};
    if (report.Retrying) {
      // The references stay valid because `attempts` lives for one turn of the loop only.
      attempts.onRetry = [&report, &language](const Error& failure, int next, int most,
                                              std::chrono::milliseconds wait) {
        report.Retrying(language.Code, failure, next, most, wait);
      };
    }
    auto answer = network::Get<std::optional<domain::CodecFile>>(*path, baseUrl, attempts);
    if (!answer) return std::unexpected(std::move(answer.error()));
    auto saved = SaveExport(config, language, *answer, options.dryRun, report.Placed, folders);
    if (!saved) return std::unexpected(std::move(saved.error()));
    const auto& tell = saved->unchanged ? report.Unchanged : report.Written;
    if (tell) {
      // A failing report ends the pull, although the file it was told about is already on disk.
      if (auto status = tell(saved->path); !status) return status;
    }
  }
  return {};
}

}  // namespace vexlat::service
