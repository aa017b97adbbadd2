/*
 * Holds one line of text as a vector of grapheme clusters and edits it by key name. HandleKey
 * picks an action from the name, changes the clusters through insert or erase or moves pos_, and
 * then calls scroll, which recomputes offset_, the first cluster drawn. View only reads that
 * state, so a setter that changes the text, the cursor, the mask or the width has to call scroll
 * before the next draw. Positions count clusters, not bytes or columns.
 */
#include "internal/widgets/text_input.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "internal/sys/utf8.hpp"
#include "internal/term/printable.hpp"
#include "internal/term/width.hpp"

namespace widgets {
namespace {

// Relaxed order is enough: the ids only have to differ, and no other data is published through
// this counter.
std::atomic<int> nextId{1};

bool isSpace(const std::string& cluster) { return cluster == " "; }

// One printable character typed as a key ("a", "é", " "), as opposed to a key name.
bool isCharacterKey(std::string_view name) {
  // Guards the name[0] below.
  if (name.empty()) return false;
  auto c = static_cast<unsigned char>(name[0]);
  if (c < 0x20 || c == 0x7F) return false;
  // One code point has to span the whole name: "é" decodes to 2 of 2 bytes and passes, "left"
  // decodes to 1 of 4 and fails. The second test turns away C1 controls, which decode well but are
  // stripped to nothing.
  return sys::DecodeUtf8(name).length == name.size() && !term::WithoutControls(name).empty();
}

// The size test keeps front() and back() off an empty name. "[]" counts as a paste with nothing in
// it, and a lone "[" is left to isCharacterKey.
bool isPaste(std::string_view name) { return name.size() >= 2 && name.front() == '[' && name.back() == ']'; }

}  // namespace

TextInput::TextInput() : id_(nextId.fetch_add(1, std::memory_order_relaxed)) {}

void TextInput::SetPlaceholder(std::string text) { placeholder_ = term::WithoutControls(text); }
void TextInput::SetPrompt(std::string prompt) { prompt_ = std::move(prompt); }
void TextInput::SetPlaceholderStyle(term::Style style) { placeholderStyle_ = std::move(style); }
void TextInput::SetCursorStyle(term::Style style) { cursorStyle_ = std::move(style); }
void TextInput::SetEchoMode(EchoMode mode) {
  echo_ = mode;
  // Masked and plain clusters can differ in width, so the old offset_ may no longer fit.
  scroll();
}
void TextInput::SetEchoCharacter(std::string mask) {
  // Any other width leaves the old mask in place.
  if (term::StringWidth(mask) == 1) mask_ = std::move(mask);
  scroll();
}

void TextInput::SetCharLimit(int limit) {
  charLimit_ = limit;
  if (charLimit_ > 0 && chars_.size() > static_cast<std::size_t>(charLimit_)) {
    chars_.resize(static_cast<std::size_t>(charLimit_));
    // Cutting 5 clusters to 3 with the cursor at 5 would leave it past the end.
    pos_ = std::min(pos_, chars_.size());
  }
  scroll();
}

void TextInput::SetWidth(int width) {
  width_ = width;
  scroll();
}

void TextInput::SetValue(std::string_view value) {
  const std::size_t limit = charLimit_ > 0 ? static_cast<std::size_t>(charLimit_) : SIZE_MAX;
  // Controls go first, so dropped bytes do not use up the limit.
  chars_ = term::SplitClusters(term::WithoutControls(value), limit);
  pos_ = chars_.size();
  offset_ = 0;
  scroll();
}

std::string TextInput::Value() const {
  std::string out;
  for (const auto& c : chars_) out += c;
  return out;
}

void TextInput::SetPosition(int position) {
  // Clamped while still signed: -1 becomes 0 instead of a huge unsigned index.
  pos_ = static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(chars_.size())));
  scroll();
}

void TextInput::Blur() { focused_ = false; }

void TextInput::insert(std::string_view text) {
  std::size_t room = SIZE_MAX;
  if (charLimit_ > 0) {
    // Tested before subtracting, since the unsigned difference would wrap on a value already over
    // the limit.
    room = chars_.size() >= static_cast<std::size_t>(charLimit_) ? 0
                                                                 : static_cast<std::size_t>(charLimit_) - chars_.size();
  }
  // Split no further than the room left: a huge paste costs one pass over its bytes, not a string per character.
  std::vector<std::string> added = term::SplitClusters(term::WithoutControls(text), room);
  if (added.empty()) return;
  std::string before, after;
  for (std::size_t i = 0; i < pos_; ++i) before += chars_[i];
  for (const auto& c : added) before += c;
  for (std::size_t i = pos_; i < chars_.size(); ++i) after += chars_[i];
  // Segment again: a combining mark typed after a letter joins its cluster.
  std::size_t cursor = term::SplitClusters(before).size();
  // The cursor was counted on the left part alone: "e" plus a combining acute is one cluster, so
  // it lands on 1, not 2. The min below covers a join with the text after it.
  chars_ = term::SplitClusters(before + after);
  pos_ = std::min(cursor, chars_.size());
}

// Removes the clusters in [from, to) and leaves the cursor at from. An empty range changes
// nothing, which makes delete at the end of the text harmless.
void TextInput::erase(std::size_t from, std::size_t to) {
  to = std::min(to, chars_.size());
  if (from >= to) return;
  chars_.erase(chars_.begin() + static_cast<std::ptrdiff_t>(from), chars_.begin() + static_cast<std::ptrdiff_t>(to));
  pos_ = from;
}

// Skips spaces leftwards, then the word before them: in "foo bar  " from 9 it passes 7 and stops
// at 4.
std::size_t TextInput::wordStartBefore(std::size_t pos) const {
  if (echo_ == EchoMode::Password) return 0;  // a masked value shows no words
  while (pos > 0 && isSpace(chars_[pos - 1])) --pos;
  while (pos > 0 && !isSpace(chars_[pos - 1])) --pos;
  return pos;
}

// Mirrors wordStartBefore: in "foo bar" from 3 it skips the space to 4 and stops at 7.
std::size_t TextInput::wordEndAfter(std::size_t pos) const {
  if (echo_ == EchoMode::Password) return chars_.size();
  while (pos < chars_.size() && isSpace(chars_[pos])) ++pos;
  while (pos < chars_.size() && !isSpace(chars_[pos])) ++pos;
  return pos;
}

// Key names are tried before pastes and typed characters. A known key returns true even when it
// changes nothing, such as backspace at the start; an unknown one returns false and leaves the
// state alone.
bool TextInput::HandleKey(std::string_view name) {
  if (name == "backspace" || name == "ctrl+h") {
    if (pos_ > 0) erase(pos_ - 1, pos_);
  } else if (name == "delete" || name == "ctrl+d") {
    erase(pos_, pos_ + 1);
  } else if (name == "left" || name == "ctrl+b") {
    // Without the test the index would wrap at 0, and scroll would then clamp it to the end.
    if (pos_ > 0) --pos_;
  } else if (name == "right" || name == "ctrl+f") {
    if (pos_ < chars_.size()) ++pos_;
  } else if (name == "home" || name == "ctrl+a") {
    pos_ = 0;
  } else if (name == "end" || name == "ctrl+e") {
    pos_ = chars_.size();
  } else if (name == "ctrl+k") {
    erase(pos_, chars_.size());
  } else if (name == "ctrl+u") {
    erase(0, pos_);
  } else if (name == "ctrl+w" || name == "alt+backspace") {
    erase(wordStartBefore(pos_), pos_);
  } else if (name == "alt+delete" || name == "alt+d") {
    std::size_t end = wordEndAfter(pos_);
    std::size_t keep = pos_;
    erase(pos_, end);
    pos_ = keep;
  } else if (name == "alt+left" || name == "ctrl+left" || name == "alt+b") {
    pos_ = wordStartBefore(pos_);
  } else if (name == "alt+right" || name == "ctrl+right" || name == "alt+f") {
    pos_ = wordEndAfter(pos_);
  } else if (isPaste(name)) {
    insert(name.substr(1, name.size() - 2));
  } else if (isCharacterKey(name)) {
    insert(name);
  } else {
    return false;
  }
  scroll();
  return true;
}

// In Normal mode index must be below chars_.size(); cellWidth checks that before calling.
std::string TextInput::shown(std::size_t index) const {
  return echo_ == EchoMode::Password ? mask_ : chars_[index];
}

int TextInput::cellWidth(std::size_t index) const {
  if (index >= chars_.size()) return 1;  // the cursor's cell after the last character
  return term::StringWidth(shown(index));
}

// Keeps offset_ <= pos_ <= chars_.size() and moves the window no further than needed. With width
// 5, ten one-column letters and the cursor at 10, offset_ stops at 6: four letters and the end
// cell.
void TextInput::scroll() {
  pos_ = std::min(pos_, chars_.size());
  if (width_ <= 0) {
    offset_ = 0;
    return;
  }
  // The cursor went left of the window, so the window now starts at it.
  if (pos_ < offset_) offset_ = pos_;
  auto span = [&](std::size_t from, std::size_t to) {  // columns of [from, to], `to` may be the end cell
    int w = 0;
    for (std::size_t i = from; i <= to; ++i) w += cellWidth(i);
    return w;
  };
  while (offset_ < pos_ && span(offset_, pos_) > width_) ++offset_;
  // After a deletion, scroll back while everything from one further left still fits.
  std::size_t last = pos_ == chars_.size() ? chars_.size() : chars_.size() - 1;
  while (offset_ > 0 && span(offset_ - 1, last) <= width_) --offset_;
}

std::string TextInput::View() const { return View(term::OutputColorProfile()); }

std::string TextInput::View(term::ColorProfile profile) const {
  const term::Style cursor = cursorStyle_.Reverse();
  // While the blink hides the cursor, a focused field still draws its cell, so the text keeps its
  // length.
  const bool showCursor = focused_ && cursorVisible_;
  std::string out = prompt_;

  if (chars_.empty() && !placeholder_.empty()) {
    std::string text = width_ > 0 ? term::TruncateToWidth(placeholder_, width_) : placeholder_;
    auto clusters = term::SplitClusters(text);
    // Truncation can leave no cluster, for example a two-column character in width 1, and then
    // clusters[0] does not exist.
    if (focused_ && !clusters.empty()) {
      out += showCursor ? cursor.Render(clusters[0], profile) : placeholderStyle_.Render(clusters[0], profile);
      std::string rest;
      for (std::size_t i = 1; i < clusters.size(); ++i) rest += clusters[i];
      if (!rest.empty()) out += placeholderStyle_.Render(rest, profile);
    } else {
      out += placeholderStyle_.Render(text, profile);
    }
    return out;
  }

  std::string plain;
  int used = 0;
  // Runs one past the last cluster, because index chars_.size() stands for the end cell.
  for (std::size_t i = offset_; i <= chars_.size(); ++i) {
    int w = cellWidth(i);
    // The i > pos_ test keeps the cursor's own cell even when it is too wide for the field.
    if (width_ > 0 && used + w > width_ && i > pos_) break;
    used += w;
    if (i == chars_.size()) {
      if (focused_ && pos_ == chars_.size()) {
        out += plain;
        plain.clear();
        out += showCursor ? cursor.Render(" ", profile) : " ";
      }
      break;
    }
    if (focused_ && i == pos_) {
      // The text collected so far must go out before the cursor cell to stay on its left.
      out += plain;
      plain.clear();
      out += showCursor ? cursor.Render(shown(i), profile) : shown(i);
    } else {
      plain += shown(i);
    }
  }
  out += plain;
  return out;
}

}  // namespace widgets
