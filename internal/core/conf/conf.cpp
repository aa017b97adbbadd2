#include "internal/core/conf/conf.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "internal/core/domain/json.hpp"
#include "internal/core/file/file.hpp"

namespace vexlat::conf {
namespace {

constexpr const char* kConfFile = "vexlat.json";

// Far beyond any real configuration: a larger file is refused before it is read.
constexpr off_t kMaxConfBytes = off_t{1} << 20;

// Reads the configuration only when it is a regular file of sane size: a FIFO
// would block (while the record's lock is held) and a link to a device such as
// /dev/zero would fill the memory. A link to a regular file is read as that file.
Result<std::string> readConfFile() {
  auto fail = [](const char* op, int err) {
    return Fail(std::string(op) + " " + kConfFile + ": " + std::strerror(err));
  };
  // O_NONBLOCK: opening a FIFO that no one writes to returns at once, for the check below.
  const int fd = ::open(kConfFile, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail("open", errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail("stat", errno);
  if (!S_ISREG(st.st_mode)) return Fail(std::string(kConfFile) + " is not a regular file");
  const std::string tooLarge = std::string(kConfFile) + " is larger than 1 MiB";
  if (st.st_size > kMaxConfBytes) return Fail(tooLarge);
  std::string data(static_cast<size_t>(kMaxConfBytes) + 1, '\0');
  size_t have = 0;
  // One byte more than the bound is asked for, so a file that grew since fstat is noticed.
  while (have < data.size()) {
    const ssize_t n = ::read(fd, data.data() + have, data.size() - have);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("read", errno);
    }
    have += static_cast<size_t>(n);
  }
  if (have > static_cast<size_t>(kMaxConfBytes)) return Fail(tooLarge);
  data.resize(have);
  return data;
}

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
  auto data = readConfFile();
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
