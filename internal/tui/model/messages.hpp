#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/term/command.hpp"
#include "internal/term/messages.hpp"
#include "internal/widgets/text_input.hpp"

namespace vexlat::tui::model {

// Result of the version check's command.
struct versionCheckMsg {
  std::optional<domain::Version> latestVersion;  // none when the request failed
  bool shouldShowMessage = false;                 // the latest release differs from ours
  bool mandatoryUpdate = false;
  std::optional<Error> err;
};

// Result of the project list's load.
struct projectsLoadedMsg {
  std::vector<domain::Project> projects;
  std::optional<Error> err;
};

// Result of the platform list's load.
struct platformLoadedMsg {
  std::vector<domain::Platform> platforms;
  std::optional<Error> err;
};

// Result of saving vexlat.json.
struct confGeneratedMsg {
  std::optional<Error> err;
};

// Result of the pull.
struct pullMsg {
  std::optional<Error> err;
};

// The progress screens' timer tick: when it fired, nothing else.
struct progressTickMsg {
  term::WallClock::time_point at;
};

// Every message the screens can receive: the runtime's, the text input's blink,
// and one result per background command.
using Msg = std::variant<term::KeyMsg, term::WindowSizeMsg, widgets::BlinkMsg, versionCheckMsg, projectsLoadedMsg,
                         platformLoadedMsg, confGeneratedMsg, pullMsg, progressTickMsg>;

using Cmd = term::Cmd<Msg>;

}  // namespace vexlat::tui::model
