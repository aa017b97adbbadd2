#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/term/command.hpp"
#include "internal/term/messages.hpp"
#include "internal/term/style.hpp"

namespace widgets {

// A cursor-blink tick for the text input with this id; a generation other than
// the input's current one is stale and ignored.
struct BlinkMsg {
  int id = 0;
  int generation = 0;
};

enum class EchoMode { Normal, Password };

// A single-line text field: prompt, placeholder, blinking cursor, character
// limit (in characters, i.e. grapheme clusters), display width with horizontal
// scrolling, and masked display. Control characters (C0, DEL, C1) and invalid
// UTF-8 never enter the value or the placeholder: they are dropped.
class TextInput {
 public:
  static constexpr std::chrono::milliseconds kBlinkInterval{530};

  TextInput();

  void SetPlaceholder(std::string text);
  void SetPrompt(std::string prompt);
  void SetPlaceholderStyle(term::Style style);
  void SetCursorStyle(term::Style style);
  void SetCharLimit(int limit);  // in characters; 0 or less: no limit
  void SetEchoMode(EchoMode mode);
  void SetEchoCharacter(std::string mask);  // one character of width 1, "•" by default
  void SetWidth(int width);                 // display width of the value; 0 or less: no scrolling
  void SetValue(std::string_view value);    // cut at the limit; the cursor goes to the end
  std::string Value() const;

  int Id() const { return id_; }
  bool Focused() const { return focused_; }
  int Position() const { return static_cast<int>(pos_); }  // cursor, in characters
  void SetPosition(int position);
  bool CursorVisible() const { return cursorVisible_; }

  template <class Msg>
  term::Cmd<Msg> Focus() {
    focused_ = true;
    cursorVisible_ = true;
    return BlinkCmd<Msg>();
  }
  void Blur();

  // Starts (or restarts) blinking: the cursor shows now and a tick of the new
  // generation fires after kBlinkInterval; earlier ticks become stale.
  template <class Msg>
  term::Cmd<Msg> BlinkCmd() {
    const int id = id_;
    const int generation = ++generation_;
    return term::Cmd<Msg>::Timer(kBlinkInterval, [id, generation](term::WallClock::time_point) {
      return Msg{BlinkMsg{id, generation}};
    });
  }

  // Acts on key messages (when focused) and on its own blink messages.
  template <class Msg>
  term::Cmd<Msg> Update(const Msg& msg) {
    if (const auto* blink = std::get_if<BlinkMsg>(&msg)) {
      if (!focused_ || blink->id != id_ || blink->generation != generation_) return {};
      cursorVisible_ = !cursorVisible_;
      return BlinkCmd<Msg>();
    }
    if (const auto* key = std::get_if<term::KeyMsg>(&msg)) {
      if (!focused_) return {};
      HandleKey(key->name);
      cursorVisible_ = true;
      return BlinkCmd<Msg>();
    }
    return {};
  }

  // Applies one key press to the value and cursor; false when it is not an editing key.
  bool HandleKey(std::string_view name);

  // Prompt, then the value (or the placeholder) with the cursor.
  std::string View() const;
  std::string View(term::ColorProfile profile) const;

 private:
  void insert(std::string_view text);
  void erase(std::size_t from, std::size_t to);
  std::size_t wordStartBefore(std::size_t pos) const;
  std::size_t wordEndAfter(std::size_t pos) const;
  void scroll();
  int cellWidth(std::size_t index) const;
  std::string shown(std::size_t index) const;

  int id_;
  std::string prompt_ = "> ";
  std::string placeholder_;
  term::Style placeholderStyle_;
  term::Style cursorStyle_;
  int charLimit_ = 0;
  EchoMode echo_ = EchoMode::Normal;
  std::string mask_ = "\xE2\x80\xA2";  // "•"
  int width_ = 0;
  std::vector<std::string> chars_;  // grapheme clusters
  std::size_t pos_ = 0;
  std::size_t offset_ = 0;          // first character shown when scrolled
  bool focused_ = false;
  bool cursorVisible_ = true;
  int generation_ = 0;
};

}  // namespace widgets
