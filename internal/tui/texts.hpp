#pragma once

#include <string>
#include <string_view>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"
#include "internal/tui/model/messages.hpp"

// What the version check and the error screen say, shared with the pull
// without the interface, which writes the same sentences as plain lines.
namespace vexlat::tui::texts {

// The message for a fetch's outcome: a difference in any of the three numbers
// (not an order) asks for the notice.
model::versionCheckMsg versionCheckResult(Result<domain::Version> latest);

// The notice's first sentence, naming `latest` and our own release.
std::string versionSentence(const domain::Version& latest);

// The notice's paragraph for a release that the service marks as mandatory.
inline constexpr std::string_view mandatorySentence =
    "⚠️ This is a mandatory update. Older versions of vexlat are no longer supported. ⚠️";

// An error's text as the error screen shows it (and the pull without the
// interface writes it): harmless to a terminal, its own line breaks kept.
std::string shownErrorText(std::string_view message);

}  // namespace vexlat::tui::texts
