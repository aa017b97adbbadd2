/*
 * Runs WaitReadable on real pipes and compares both its count and its ready flags with the state
 * each pipe was put in. Pipe owns the two ends, and HighCopy adds a duplicate of one under a
 * number too large for select's set, so the same open file can be waited on either way. Waits
 * without a limit are made just where something is already readable; a regression there hangs the
 * test instead of failing it.
 */
#include "internal/term/wait_readable.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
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
  // The -1 keeps the destructor from closing the number a second time, when it may already belong
  // to another descriptor.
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
  // The first two flags start true and must come back false, which catches a call that leaves old
  // values standing.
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
  // Nothing is written to idle, so with no limit just the unopened 999 can end this wait.
  const int fds[] = {idle.readEnd(), 999};
  bool ready[] = {false, false};
  EXPECT_EQ(WaitReadable(fds, ready, -1), 1);
  EXPECT_FALSE(ready[0]);
  EXPECT_TRUE(ready[1]);
}

// A duplicate of `fd` numbered past FD_SETSIZE, closed with it. The limit of
// open descriptors is raised first where it is lower; Ok() is false when the
// hard limit forbids it.
class HighCopy {
 public:
  // F_DUPFD needs a minimum below the soft limit, and the 16 spare numbers leave room when `at`
  // itself is taken: with an FD_SETSIZE of 1024, FD_SETSIZE + 76 is 1100 and asks for a limit of
  // 1116. On an early return fd_ stays -1. The raised limit is not put back, so it holds for the
  // rest of the process.
  explicit HighCopy(int fd, int at) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = static_cast<rlim_t>(at) + 16;
    if (limit.rlim_cur < wanted) {
      if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return;
      limit.rlim_cur = wanted;
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    }
    fd_ = fcntl(fd, F_DUPFD_CLOEXEC, at);
  }
  ~HighCopy() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= FD_SETSIZE; }
  int fd() const { return fd_; }
  void Close() {
    close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

TEST(WaitReadableTest, WaitsOnDescriptorsNumberedPastTheSetsSize) {
  Pipe idle, withData, ended;
  withData.put();
  ended.closeWriteEnd();
  HighCopy highIdle(idle.readEnd(), FD_SETSIZE + 76), highData(withData.readEnd(), FD_SETSIZE + 77),
      highEnded(ended.readEnd(), FD_SETSIZE + 78), notOpen(idle.readEnd(), FD_SETSIZE + 79);
  if (!highIdle.Ok() || !highData.Ok() || !highEnded.Ok() || !notOpen.Ok())
    GTEST_SKIP() << "the limit of open descriptors cannot be raised past " << FD_SETSIZE;
  // Saved before Close() resets it to -1, which WaitReadable would leave out instead of reporting
  // as ready.
  const int notOpenFd = notOpen.fd();
  notOpen.Close();

  const int fds[] = {highIdle.fd(), highData.fd(), highEnded.fd()};
  bool ready[] = {true, false, false};
  EXPECT_EQ(WaitReadable(fds, ready, 1000), 2);
  EXPECT_FALSE(ready[0]);
  EXPECT_TRUE(ready[1]);
  EXPECT_TRUE(ready[2]);

  const int idleOnly[] = {highIdle.fd()};
  bool idleReady[] = {true};
  EXPECT_EQ(WaitReadable(idleOnly, idleReady, 0), 0) << "nothing to read: a time-out";
  idle.put();
  EXPECT_EQ(WaitReadable(idleOnly, idleReady, -1), 1) << "data arrived through the copy's pipe";

  const int withClosed[] = {notOpenFd};
  bool closedReady[] = {false};
  EXPECT_EQ(WaitReadable(withClosed, closedReady, -1), 1) << "not open: ready for its read to fail";
}

}  // namespace
}  // namespace term
