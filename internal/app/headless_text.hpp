#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "internal/tui/model/messages.hpp"

// The lines that the pull without the interface writes: the screens' own
// texts, as plain lines for a script's log.
namespace vexlat::app {

// What the version check's result means for the pull: the lines for standard
// error (the notice's sentences, or the failure) and whether the pull goes on.
struct HeadlessCheck {
  std::string notice;
  bool goOn = false;
};
HeadlessCheck headlessVersionCheck(const tui::model::versionCheckMsg& result);

// "3/12 fr": the language about to be requested, for a person watching.
std::string progressLine(std::size_t index, std::size_t count, std::string_view code);

// The path of a file written, as one line that cannot drive a terminal.
std::string writtenLine(std::string_view path);

// Standard error's last line after a pull that succeeded:
// "4 languages: 1 written, 3 unchanged".
std::string summaryLine(std::size_t written, std::size_t unchanged);

// An error as the error screen shows its text.
std::string errorLine(std::string_view text);

// Standard error's line when the folder holds no configuration.
inline constexpr std::string_view noConfigurationLine =
    "No vexlat.json in this folder: run vexlat here to set it up\n";

}  // namespace vexlat::app
