#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vexlat::domain {

// The text as the JSON library reads it, one byte at a time, with two changes.
//
// Texts read bytes that are not UTF-8, and \u escapes of unpaired surrogates,
// as U+FFFD, while the library refuses both: they reach it already replaced
// (positions in its errors count the replaced text).
//
// The library's lexer keeps two copies of every token it reads (the value, and
// the raw text for its messages), which for an export carrying a file of many
// megabytes would triple the memory. So a long string that is a member's value
// reaches it as "" when its body is valid as it stands (printable ASCII, UTF-8,
// escapes the library takes, surrogates in pairs; anything the library refuses
// or the input replaces leaves the body to the library), and the reader decodes
// the body once, straight from the text (TakeSkipped), or in place in the
// text's own buffer, which it takes over, when the input owns it (Store). Such
// a body reads the same to the library as it stands, so only later errors need
// mending: their column, and the text they quote when it still includes the
// string (ErrorText).
class JsonInput {
 public:
  explicit JsonInput(std::string_view text) : text_(text) { fill(); }
  // Owns the text, so that the first skipped body stored keeps its buffer.
  explicit JsonInput(std::string&& text) : owned_(std::move(text)), text_(owned_) { fill(); }
  JsonInput(const JsonInput&) = delete;
  JsonInput& operator=(const JsonInput&) = delete;

  // The input iterator the library reads through.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Iterator() = default;
    explicit Iterator(JsonInput* input) : input_(input) {}
    char operator*() const { return input_->chunk_.front(); }
    Iterator& operator++() {
      input_->pop();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return done() == other.done(); }

   private:
    bool done() const { return input_ == nullptr || input_->chunk_.empty(); }
    JsonInput* input_ = nullptr;
  };

  Iterator begin() { return Iterator(this); }
  static Iterator end() { return Iterator(); }

  // A skipped body: its text as it stands, escapes and all, and the size of its value.
  struct Skipped {
    std::string_view text;
    size_t size = 0;
  };

  // The body of the string the library has just read as "", when it was skipped.
  std::optional<Skipped> TakeSkipped();

  // Puts a skipped body's value into `to`: the first one is decoded in place and
  // moves in with the text's buffer when the input owns it (a file of many
  // megabytes is never copied, and the library reads on from a copy of what it
  // has not read yet); others are decoded into a string of their own.
  void Store(const Skipped& skipped, std::string& to);

  size_t size() const { return text_.size(); }

  // The library's error text as it reads for the text itself: skipped bodies
  // on the error's line added back to its column, and the quoted token cut.
  std::string ErrorText(std::string_view libraryText) const;

 private:
  // Passes the byte the library has read: most bytes inside strings need nothing tracked.
  void pop() {
    if (quiet_ > 0) {
      --quiet_;
      chunk_.remove_prefix(1);
    } else {
      popTracked();
    }
  }
  void popTracked();
  void fill();
  void skipBody();
  bool startsToken() const;

  std::string owned_;         // the text, while it is owned and its buffer not given away
  std::string unread_;        // what was left to read when the buffer was given away
  std::string_view text_;
  size_t pos_ = 0;            // the next byte of text_ not yet in a chunk
  std::string_view chunk_;    // what the library reads next: text_'s bytes or a replacement
  size_t quiet_ = 0;          // leading bytes of chunk_ that change nothing tracked
  bool inString_ = false;
  bool escaped_ = false;
  char lastOutside_ = 0;      // the last byte outside strings that is not white space
  std::string word_;          // the letters just read outside strings (a literal's), up to 6
  std::optional<Skipped> skipped_;
  size_t skippedOnLine_ = 0;  // bytes skipped since the last line break
  // The end of the last skipped body while the library's text of its token still begins
  // with it: until the next string or number starts, it quotes what follows the
  // string together with the string.
  std::optional<std::string> quotedSkip_;
};

// The library's error text with the token it quotes cut to its last bytes (where
// the fault is), so a huge faulty string does not become a huge error.
std::string CapReaderError(std::string_view text);

}  // namespace vexlat::domain
