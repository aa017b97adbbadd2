#pragma once

#include <optional>
#include <span>
#include <string>

#include "internal/app/headless.hpp"

namespace vexlat::cmd {

// What the command line asks for, parsed by the rules of Go's flag package
// (the program's users know its spelling of flags, help and errors).
struct FlagOutcome {
  bool version = false;
  bool pull = false;  // the first argument after the flags is "pull": the pull runs without the interface
  app::HeadlessOptions pullOptions;  // the flags after "pull"
  std::optional<int> exitStatus;  // set when the parser ends the process: 0 after help, 2 after an error
  std::string diagnostics;        // for standard error: an error line and/or the usage summary
  std::string output;             // for standard output: the usage that `vexlat help` asks for
};

// `args` are the arguments after the program's name.
FlagOutcome ParseFlags(std::span<const char* const> args);

// "Usage of vexlat:", the one flag with its description, the commands and the pull's flags, in Go's layout.
std::string Usage();

}  // namespace vexlat::cmd
