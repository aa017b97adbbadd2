#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "internal/core/file/file.hpp"
#include "internal/core/file/sys_error.hpp"

namespace vexlat::file {
namespace {

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

// Reads `fd` to its end into `data`; stops as soon as more than `limit` bytes
// have arrived, which the caller tells by the size.
Status readAll(int fd, const std::string& path, std::string& data, std::size_t limit) {
  char buffer[65536];
  while (data.size() <= limit) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return SysError("read", path, errno);
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

Result<std::string> GetDataFromFile(const std::string& path, std::size_t maxBytes, std::string_view limitText) {
  // O_NONBLOCK: opening a FIFO that no one writes to returns at once, for the check below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return SysError("open", path, errno);
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SysError("stat", path, errno);
  if (!S_ISREG(st.st_mode)) return Fail(path + " is not a regular file");
  const std::string tooLarge = path + " is larger than " + std::string(limitText);
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return Fail(tooLarge);
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  if (auto read = readAll(fd, path, data, maxBytes); !read) return std::unexpected(read.error());
  // Read past the bound: the file grew since it was checked.
  if (data.size() > maxBytes) return Fail(tooLarge);
  return data;
}

}  // namespace vexlat::file
