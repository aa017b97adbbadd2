// A small program on the terminal runtime: a text input with a key log. It
// quits on "q", "esc" or "ctrl+c"; Enter with text ends with a line saying so.
// TERM_EXAMPLE_MARK=1 writes "init\n" to standard error when Init returns,
// for timing the first frame.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <variant>

#include "internal/term/printable.hpp"
#include "internal/term/program.hpp"
#include "internal/term/style.hpp"
#include "internal/widgets/text_input.hpp"

namespace {

struct TickMsg {
  term::WallClock::time_point at;
};
struct WorkDoneMsg {
  std::string text;
};
using Msg = std::variant<term::KeyMsg, term::WindowSizeMsg, widgets::BlinkMsg, TickMsg, WorkDoneMsg>;

// Messages arrive in Update, which changes the fields, and View draws the frame from them. What
// Update does not settle itself goes on to the text input.
class Example : public term::Model<Msg> {
 public:
  Example() {
    input_.SetPrompt(">> ");
    input_.SetPlaceholder("type here");
    input_.SetPlaceholderStyle(term::Style().Faint());
    input_.SetCharLimit(40);
  }

  term::Cmd<Msg> Init() override {
    // Two commands in one: what Focus asks for and a job whose result comes back to Update as a
    // WorkDoneMsg.
    auto cmd = term::Cmd<Msg>::Batch({input_.Focus<Msg>(), term::Cmd<Msg>::Run([]() -> std::optional<Msg> {
                                        return Msg{WorkDoneMsg{"background work done"}};
                                      })});
    if (const char* mark = std::getenv("TERM_EXAMPLE_MARK"); mark && *mark) {
      ssize_t ignored = write(STDERR_FILENO, "init\n", 5);
      (void)ignored;
    }
    return cmd;
  }

  term::Cmd<Msg> Update(const Msg& msg) override {
    // The quit keys are tested before the input sees them, so a typed "q" quits instead of
    // reaching the text. Enter on an empty input falls through to the input.
    if (const auto* key = std::get_if<term::KeyMsg>(&msg)) {
      lastKey_ = key->name;
      if (key->name == "q" || key->name == "esc" || key->name == "ctrl+c") return term::Cmd<Msg>::Quit();
      if (key->name == "enter" && !input_.Value().empty()) {
        done_ = true;
        return term::Cmd<Msg>::Quit();
      }
    }
    if (const auto* size = std::get_if<term::WindowSizeMsg>(&msg)) {
      width_ = size->width;
      height_ = size->height;
      // At 80 columns the input gets 76; below 14 it stays at 10.
      input_.SetWidth(std::max(width_ - 4, 10));
      return {};
    }
    if (const auto* work = std::get_if<WorkDoneMsg>(&msg)) {
      status_ = work->text;
      return {};
    }
    return input_.Update(msg);
  }

  std::string View() override {
    // done_ is set before the quit is returned, so the last frame can be this line instead of the
    // form.
    if (done_) return "\n  You typed: " + input_.Value() + "\n";
    std::string out = "\n  " + term::Style().Bold().Render("Example") + "\n\n  " + input_.View() + "\n\n";
    out += "  size " + std::to_string(width_) + "x" + std::to_string(height_) + "  last key: [" + term::Printable(lastKey_) + "]\n";
    out += "  " + status_ + "\n";
    // width_ is 0 until the first size message; without the lower bound, -4 would turn into a huge
    // string length. At 80 columns the row ends in column 79.
    out += "  " + std::string(static_cast<std::size_t>(std::max(width_ - 4, 0)), '=') + "|\n";
    out += "  ";
    for (int i = 0; i < 10; ++i) out += "0123456789";  // wider than most terminals: cut, never wrapped
    out += "\n  end\n";
    return out;
  }

 private:
  widgets::TextInput input_;
  std::string lastKey_;
  std::string status_ = "working...";
  int width_ = 0;
  int height_ = 0;
  bool done_ = false;
};

}  // namespace

int main() {
  // Declared before the program that works on it, so it is destroyed after it.
  Example model;
  term::Program<Msg> program(model);
  auto result = program.Run();
  if (!result) {
    std::printf("error: %s", result.error().c_str());
    return 1;
  }
  return 0;
}
