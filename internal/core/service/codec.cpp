#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "internal/core/conf/conf.hpp"
#include "internal/core/file/file.hpp"
#include "internal/core/network/request.hpp"
#include "internal/core/service/protected_name.hpp"
#include "internal/core/service/pull_path.hpp"
#include "internal/core/service/service.hpp"

namespace vexlat::service {

namespace {

// Whether the folder of `path` is the working folder reached by another road
// (a link to it), where a file named vexlat.json would replace the configuration.
bool inWorkingFolderByLink(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return false;  // the lexical check has seen this one
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat there {}, here {};
  return ::stat(folder.c_str(), &there) == 0 && ::stat(".", &here) == 0 && there.st_dev == here.st_dev &&
         there.st_ino == here.st_ino;
}

// The checked, cleaned target below `containingFolder`: CheckTarget has made
// sure that its elements begin with those of the folder, cleaned the same way.
std::string belowFolder(const std::string& containingFolder, const std::string& target) {
  std::size_t skip = 0;
  for (const auto& element : std::filesystem::path(containingFolder).lexically_normal()) {
    if (!element.empty() && element != "." && element != "/") ++skip;
  }
  std::size_t start = target.starts_with('/') ? 1 : 0;
  for (; skip > 0; --skip) start = target.find('/', start) + 1;
  return target.substr(start);
}

}  // namespace

Status PullFrom(std::string_view baseUrl) {
  auto conf = conf::Instance();
  if (!conf) return std::unexpected(std::move(conf.error()));
  const conf::Conf& config = **conf;
  if (!config.Languages) return {};
  // Where vexlat.json lies; when unknown, relative targets are compared as they stand.
  std::error_code noFolder;
  const std::string workingFolder = std::filesystem::current_path(noFolder).string();

  for (const domain::Language& language : *config.Languages) {
    const std::string path = ExportPath(config.ProjectId, language.Code, config.Platform);
    std::optional<domain::CodecFile> file;
    if (auto status = network::GetFrom(baseUrl, path, file); !status) return status;
    if (!file) return Fail("The service sent no file for the language \"" + language.Code + "\"");

    // The file is written through the path that was checked, never the raw one.
    auto target =
        TargetPath(config.TranslationsPath, config.PlatformMetadata, language, file->Filename, workingFolder);
    if (!target) return std::unexpected(std::move(target.error()));
    const auto slash = target->rfind('/');
    if (IsConfName(slash == std::string::npos ? *target : target->substr(slash + 1)) &&
        inWorkingFolderByLink(*target)) {
      return RefuseAsConfiguration(file->Filename);
    }
    const std::string containingFolder = ContainingFolder(config.TranslationsPath);
    if (auto status =
            file::SaveBase64ToFile(file->Base64, containingFolder, belowFolder(containingFolder, *target));
        !status) {
      return status;
    }
  }
  return {};
}

Status Pull() { return PullFrom(network::BaseURL); }

}  // namespace vexlat::service
