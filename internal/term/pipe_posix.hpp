#pragma once

namespace term {

// Makes a pipe whose two ends are non-blocking and closed on exec, so that
// neither a full pipe nor a child process can hold the loop up. On failure
// returns false and leaves fds untouched.
bool MakeNonBlockingPipe(int (&fds)[2]);

}  // namespace term
