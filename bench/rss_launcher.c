/* Runs a program, reporting on the descriptor named first its pid at once, then its
 * raw wait status and peak RSS in KiB (wait4's ru_maxrss, the program's own: this
 * launcher is static, so the pages it carries into the child's high-water mark are
 * few, where a fork of a Python process would bring all of that process's).
 * bench/chaos and bench/goals build it with `cc -O2 -static`.
 *
 *   rss_launcher <report-fd> <program> [<argument> ...] */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char **argv) {
  if (argc < 3) return 2;
  int report = atoi(argv[1]);
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    close(report);
    /* The pull meets the stop signals with their default action, however this
       bench was started (nohup, a shell without job control). */
    int stops[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1};
    for (unsigned i = 0; i < sizeof stops / sizeof *stops; ++i) signal(stops[i], SIG_DFL);
    execv(argv[2], argv + 2);
    _exit(127);
  }
  dprintf(report, "%d\n", (int)pid);
  int status;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 1;
  }
  dprintf(report, "%d %ld\n", status, usage.ru_maxrss);
  return 0;
}
