#include "internal/core/conf/conf.hpp"

#include <cstdio>
#include <mutex>
#include <utility>

#include "internal/core/domain/json.hpp"
#include "internal/core/file/file.hpp"

namespace vexlat::conf {
namespace {

constexpr const char* kConfFile = "vexlat.json";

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
  auto data = file::GetDataFromFile(kConfFile);
  if (!data) return std::unexpected(data.error());
  return domain::ReadDocument<Conf>(*data);
}

Status Conf::SaveToFile() const {
  return file::CreateFormatedJsonFile(kConfFile, *this);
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
