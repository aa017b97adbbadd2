/* The stopwatch of bench/startup: starts two programs in turn, many times, and
 * prints how long each start took, so that both are timed by the same small
 * process through the same spawn and their runs share the machine's moments.
 *
 *   startup_timer exit  RUNS -- A... -- B...
 *       from spawn to exit, standard output on a pipe read after the exit;
 *   startup_timer frame RUNS ROWS COLUMNS END -- A... -- B...
 *       from spawn on a fresh pseudo-terminal of ROWS x COLUMNS (the child in
 *       a session of its own) until the bytes END have arrived; then "q" is
 *       typed and the child reaped.
 *
 * Each round runs A then B, or B then A on every other round, so neither
 * always follows the other. Output, one line per start: "round program seconds"
 * (program 0 is A). Exits 1 when a program fails or never shows END.
 * Written in C so that the stopwatch's own start and spawn weigh as little as
 * they can on both sides (a Python spawn adds about a millisecond to each). */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int reap(pid_t pid, const char* name) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s ended with status %d\n", name, status);
    return -1;
  }
  return 0;
}

/* Seconds from spawn to exit, or -1. */
static double time_exit(char** argv) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid;
  const double start = now();
  const int failed = posix_spawn(&pid, argv[0], &actions, NULL, argv, environ);
  if (failed == 0 && reap(pid, argv[0]) == 0) {
    const double elapsed = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char sink[4096];
    while (read(out[0], sink, sizeof sink) > 0) {
    }
    close(out[0]);
    return elapsed;
  }
  if (failed != 0) fprintf(stderr, "cannot start %s: %s\n", argv[0], strerror(failed));
  posix_spawn_file_actions_destroy(&actions);
  close(out[0]);
  close(out[1]);
  return -1;
}

/* Seconds from spawn until `end` has arrived on the terminal, or -1. */
static double time_frame(char** argv, unsigned short rows, unsigned short columns, const char* end) {
  int master, slave;
  struct winsize size = {.ws_row = rows, .ws_col = columns};
  if (openpty(&master, &slave, NULL, NULL, &size) != 0) return -1;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&actions, slave, fd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  static char seen[1 << 20];
  size_t have = 0;
  const size_t want = strlen(end);
  double elapsed = -1;
  pid_t pid;
  const double start = now();
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(slave);
  if (failed != 0) {
    fprintf(stderr, "cannot start %s: %s\n", argv[0], strerror(failed));
    close(master);
    return -1;
  }
  for (;;) {
    struct pollfd ready = {.fd = master, .events = POLLIN};
    if (poll(&ready, 1, 10000) <= 0) break;
    const ssize_t got = read(master, seen + have, sizeof seen - have);
    if (got <= 0) break;
    have += (size_t)got;
    if (memmem(seen, have, end, want) != NULL) {
      elapsed = now() - start;
      break;
    }
    if (have == sizeof seen) break;
  }
  if (elapsed < 0) fprintf(stderr, "no first frame from %s: %.*s\n", argv[0], (int)have, seen);
  if (write(master, "q", 1) != 1) elapsed = -1;
  /* What it writes on the way out must not fill the terminal and stop it. */
  char sink[4096];
  struct pollfd more = {.fd = master, .events = POLLIN};
  while (poll(&more, 1, 10000) > 0 && read(master, sink, sizeof sink) > 0) {
  }
  if (reap(pid, argv[0]) != 0) elapsed = -1;
  close(master);
  return elapsed;
}

int main(int argc, char** argv) {
  const char* usage = "usage: startup_timer exit RUNS -- A... -- B...\n"
                      "       startup_timer frame RUNS ROWS COLUMNS END -- A... -- B...\n";
  if (argc < 3) {
    fputs(usage, stderr);
    return 2;
  }
  const int frame = strcmp(argv[1], "frame") == 0;
  const int runs = atoi(argv[2]);
  int next = 3;
  unsigned short rows = 0, columns = 0;
  const char* end = NULL;
  if (frame) {
    if (argc < 7) {
      fputs(usage, stderr);
      return 2;
    }
    rows = (unsigned short)atoi(argv[3]);
    columns = (unsigned short)atoi(argv[4]);
    end = argv[5];
    next = 6;
  }
  /* The two commands, each after a "--". */
  int marks[2] = {next, -1};
  for (int i = next + 1; i < argc && marks[1] < 0; ++i) {
    if (strcmp(argv[i], "--") == 0) marks[1] = i;
  }
  if (next >= argc || strcmp(argv[next], "--") != 0 || marks[1] < 0 || marks[1] == next + 1 ||
      marks[1] + 1 >= argc) {
    fputs(usage, stderr);
    return 2;
  }
  argv[marks[1]] = NULL;  /* ends the first command's arguments */
  char** programs[2] = {argv + marks[0] + 1, argv + marks[1] + 1};
  for (int round = 0; round < runs; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const int p = (round + turn) % 2;
      const double seconds = frame ? time_frame(programs[p], rows, columns, end) : time_exit(programs[p]);
      if (seconds < 0) return 1;
      printf("%d %d %.9f\n", round, p, seconds);
    }
  }
  return 0;
}
