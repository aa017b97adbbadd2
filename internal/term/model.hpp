#pragma once

#include <string>

#include "internal/term/command.hpp"

namespace term {

// The model a Program drives: Init once, then Update per message, View after each.
// Apart from the program so that models and their screens need no terminal.
template <class Msg>
class Model {
 public:
  virtual ~Model() = default;
  virtual Cmd<Msg> Init() = 0;
  virtual Cmd<Msg> Update(const Msg& msg) = 0;
  virtual std::string View() = 0;
  // The status the process is to end with when the run ends without an error
  // (a Quit command or SIGTERM); asked once, after the last View.
  virtual int ExitStatus() { return 0; }
};

}  // namespace term
