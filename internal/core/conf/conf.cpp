#include "internal/core/conf/conf.hpp"

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <utility>

#include "internal/core/domain/json.hpp"
#include "internal/core/file/file.hpp"

namespace vexlat::conf {
namespace {

constexpr const char* kConfFile = "vexlat.json";

// Far beyond any real configuration: a larger file is refused before it is read.
constexpr std::size_t kMaxConfBytes = std::size_t{1} << 20;

// Heap objects that are never destroyed: background commands may still read
// the record while the process exits.
std::mutex& mutex() {
  static auto* m = new std::mutex;
  return *m;
}
Conf* instance = nullptr;  // guarded by mutex()

// Runs `set` on the cached record, creating an empty one first when the slot is empty.
template <class Set>
void update(Set&& set) {
  std::lock_guard lock(mutex());
  if (instance == nullptr) instance = new Conf{};
  set(*instance);
}

}  // namespace

std::string ConfError::Error() const {
  return std::to_string(Code) + " - " + Message;
}

Result<bool> ConfExists() {
  return file::Exists(kConfFile);
}

Result<Conf> ConfFromFile() {
  auto exists = ConfExists();
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) return Fail(ConfError{.Code = 0, .Message = "Config file not found"}.Error());
  // Only a regular file of sane size: a FIFO would block while the record's
  // lock is held, and a link to a device such as /dev/zero would fill the memory.
  auto data = file::GetDataFromFile(kConfFile, kMaxConfBytes, "1 MiB");
  if (!data) return std::unexpected(data.error());
  auto record = domain::ReadDocument<domain::Conf>(*data);
  if (!record) return std::unexpected(record.error());
  return Conf{std::move(*record)};
}

Status Conf::SaveToFile() const {
  return file::CreateFormatedJsonFile(kConfFile, static_cast<const domain::Conf&>(*this));
}

Result<Conf*> Instance() {
  std::lock_guard lock(mutex());
  if (instance != nullptr) return instance;
  auto exists = ConfExists();
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) {
    instance = new Conf{};
    return instance;
  }
  auto read = ConfFromFile();
  if (!read) return std::unexpected(read.error());
  instance = new Conf(std::move(*read));
  return instance;
}

std::string LoadedApiKey() {
  std::lock_guard lock(mutex());
  return instance == nullptr ? std::string() : instance->ApiKey;
}

void SetApiKey(std::string value) {
  update([&](Conf& c) { c.ApiKey = std::move(value); });
}

void SetProjectId(std::string value) {
  update([&](Conf& c) { c.ProjectId = std::move(value); });
}

void SetTranslationsPath(std::string value) {
  update([&](Conf& c) { c.TranslationsPath = std::move(value); });
}

void SetPlatform(std::string value) {
  update([&](Conf& c) { c.Platform = std::move(value); });
}

void SetLanguages(domain::List<domain::Language> value) {
  update([&](Conf& c) { c.Languages = std::move(value); });
}

void SetPlatformMetadata(domain::Platform value) {
  update([&](Conf& c) { c.PlatformMetadata = std::move(value); });
}

void ResetInstanceForTesting() {
  std::lock_guard lock(mutex());
  delete instance;
  instance = nullptr;
}

}  // namespace vexlat::conf
