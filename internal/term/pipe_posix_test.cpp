#include "internal/term/pipe_posix.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(MakeNonBlockingPipe, BothEndsAreNonBlockingAndClosedOnExec) {
  int fds[2] = {-1, -1};
  ASSERT_TRUE(MakeNonBlockingPipe(fds));
  for (int fd : fds) {
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "fd " << fd;
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "fd " << fd;
  }
  // An empty pipe answers at once instead of holding the reader.
  char byte = 0;
  errno = 0;
  EXPECT_EQ(read(fds[0], &byte, 1), -1);
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  // What goes in comes out.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  ASSERT_EQ(read(fds[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace term
