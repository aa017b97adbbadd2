#pragma once

// Helpers for driving screens through Update in unit tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/tui/model/model.hpp"

namespace vexlat::tui::testsupport {

inline model::Msg Key(std::string name) { return model::Msg{term::KeyMsg{std::move(name)}}; }
inline model::Msg Size(int width, int height) { return model::Msg{term::WindowSizeMsg{width, height}}; }

// The text without escape sequences (CSI and OSC), as a terminal shows it.
inline std::string Plain(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1b') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
    } else if (i + 1 < text.size() && text[i + 1] == ']') {
      i += 2;
      while (i < text.size() && text[i] != '\x07') ++i;
    } else {
      ++i;
    }
  }
  return out;
}

// The lines of a view without escapes and without the trailing blanks of the frame.
inline std::vector<std::string> Lines(std::string_view view) {
  std::vector<std::string> lines;
  std::string plain = Plain(view);
  std::size_t start = 0;
  while (true) {
    std::size_t end = plain.find('\n', start);
    std::string line = plain.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A host for one screen of type S, so tests can see what it hands over to.
template <class S>
struct Host {
  S* screen;
  model::Model model;

  explicit Host(std::unique_ptr<S> first) : screen(first.get()), model(std::move(first)) {}

  bool StillCurrent() const { return &model.Screen() == screen; }
  template <class T>
  T* Current() const {
    return dynamic_cast<T*>(&model.Screen());
  }
  std::vector<std::string> ViewLines() { return Lines(model.View()); }
};

}  // namespace vexlat::tui::testsupport
