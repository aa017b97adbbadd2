#include "internal/term/wait_readable.hpp"

#include <gtest/gtest.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace term {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  int readEnd() const { return fds[0]; }
  void put() const { ASSERT_EQ(write(fds[1], "x", 1), 1); }
  void closeWriteEnd() {
    close(fds[1]);
    fds[1] = -1;
  }
};

TEST(WaitReadableTest, ReportsWhichDescriptorsCanBeRead) {
  Pipe idle, withData, ended;
  withData.put();
  ended.closeWriteEnd();  // end of file is readable: a read returns at once
  const int fds[] = {idle.readEnd(), -1, withData.readEnd(), ended.readEnd()};
  bool ready[] = {true, true, false, false};
  EXPECT_EQ(WaitReadable(fds, ready, 1000), 2);
  EXPECT_FALSE(ready[0]);
  EXPECT_FALSE(ready[1]) << "a negative descriptor is left out";
  EXPECT_TRUE(ready[2]);
  EXPECT_TRUE(ready[3]);
}

TEST(WaitReadableTest, TimesOutWithNothingReadyAndWakesOnData) {
  Pipe idle;
  const int fds[] = {idle.readEnd()};
  bool ready[] = {true};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitReadable(fds, ready, 30), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
  EXPECT_FALSE(ready[0]);
  idle.put();
  EXPECT_EQ(WaitReadable(fds, ready, -1), 1) << "no limit, but data is there";
  EXPECT_TRUE(ready[0]);
}

TEST(WaitReadableTest, ADescriptorThatIsNotOpenIsReadyAtOnceForItsReadToFail) {
  Pipe idle;
  const int fds[] = {idle.readEnd(), 999};
  bool ready[] = {false, false};
  EXPECT_EQ(WaitReadable(fds, ready, -1), 1);
  EXPECT_FALSE(ready[0]);
  EXPECT_TRUE(ready[1]);
}

TEST(WaitReadableTest, RefusesDescriptorsBeyondTheSetsSize) {
  const int fds[] = {FD_SETSIZE};
  bool ready[] = {false};
  errno = 0;
  EXPECT_EQ(WaitReadable(fds, ready, 0), -1);
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace term
