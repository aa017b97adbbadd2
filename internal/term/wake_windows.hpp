#pragma once

#include <windows.h>

#include "internal/term/wake.hpp"

namespace term {

// A manual-reset event: set by Signal(), waited on by the loop, reset by Clear().
struct Wake::State {
  HANDLE event = nullptr;
};

}  // namespace term
