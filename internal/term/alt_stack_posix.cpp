#include "internal/term/alt_stack_posix.hpp"

#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>

namespace term {
namespace {

struct ThreadAltStack {
  void* memory = nullptr;
  std::size_t size = 0;

  ~ThreadAltStack() {
    if (memory == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory, size);
  }
};

thread_local ThreadAltStack altStack;

}  // namespace

void EnsureAltSignalStack() {
  if (altStack.memory != nullptr) return;
  stack_t current{};
  // Someone (a sanitizer, the embedding program) gave the thread one already.
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  // SIGSTKSZ is no constant on every system; the handlers need little, but
  // sanitizers instrument them.
  const std::size_t size = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANON, -1, 0);
  if (memory == MAP_FAILED) return;  // handlers then run on the thread's own stack
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, size);
    return;
  }
  altStack.memory = memory;
  altStack.size = size;
}

}  // namespace term
