#pragma once

#include <optional>
#include <span>
#include <string>

namespace vexlat::cmd {

// The pull's -jobs: its default and its largest value.
inline constexpr int DefaultJobs = 32;
inline constexpr int MaxJobs = 64;

// What the command line asks for, parsed by the rules of Go's flag package
// (the program's users know its spelling of flags, help and errors).
struct FlagOutcome {
  bool version = false;
  bool pull = false;  // the first argument after the flags is "pull": the pull runs without the interface
  // pull -jobs N: how many files the pull requests at once.
  int jobs = DefaultJobs;
  std::optional<int> exitStatus;  // set when the parser ends the process: 0 after help, 2 after an error
  std::string diagnostics;        // for standard error: an error line and/or the usage summary
};

// `args` are the arguments after the program's name.
FlagOutcome ParseFlags(std::span<const char* const> args);

// "Usage of vexlat:", the one flag with its description and the one command, in Go's layout.
std::string Usage();

}  // namespace vexlat::cmd
