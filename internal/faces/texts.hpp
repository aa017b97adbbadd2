#pragma once

#include <string>
#include <string_view>

#include "internal/core/domain/records.hpp"

// What both faces say: the version check's notice and an error's text, shown
// on the interface's screens and written by the pull without it as plain lines.
namespace vexlat::faces {

// The notice's first sentence, naming `latest` and our own release.
std::string versionSentence(const domain::Version& latest);

// The notice's paragraph for a release that the service marks as mandatory.
inline constexpr std::string_view mandatorySentence =
    "⚠️ This is a mandatory update. Older versions of vexlat are no longer supported. ⚠️";

// An error's text as the error screen shows it (and the pull without the
// interface writes it): harmless to a terminal, its own line breaks kept.
std::string shownErrorText(std::string_view message);

}  // namespace vexlat::faces
