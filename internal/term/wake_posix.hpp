#pragma once

#include "internal/term/wake.hpp"

namespace term {

// A non-blocking pipe: the loop waits on fds[0], Signal() writes to fds[1].
struct Wake::State {
  int fds[2] = {-1, -1};
};

}  // namespace term
