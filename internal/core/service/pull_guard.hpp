#pragma once

#include <string>
#include <string_view>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

// The one guard of the pull: the service names a file, never a place.
namespace vexlat::service {

// Where a pulled file is written.
struct PullPlace {
  // The translations path up to and including its last "/", as the user wrote
  // it; empty for the working folder.
  std::string containingFolder;
  // The target below it, cleaned: "/"-separated, no ".", ".." or empty element.
  std::string relativePath;
};

// Decides where the file the service named `filename` goes for `language`, or
// refuses it with an error that names the file as sent (line breaks escaped) and
// says why. Nothing here touches the disk: the write itself walks below the
// containing folder without following links.
//
// What the service supplied (the file name, and the language's folder part,
// built from the language code and the layout fields) may not
// - leave the language folder: the translations path followed by the folder
//   part, up to and including its last "/" (so "locales" with a flat layout
//   writes "localesfr.json" in the working folder), nor move that folder;
// - hold a control character, DEL, "\" or ":" (separators and streams on
//   Windows), be rooted, or have an element that begins with "." (no
//   translation format is a hidden file) or ends in "." or " ";
// - name version-control data, vexlat.json, a Windows device, a Windows short
//   name, or a file that a build tool, package manager, shell, CI or editor runs
//   or obeys; names are compared with full Unicode case folding and without the
//   code points that HFS+ ignores.
// The user's own translations path is theirs, save version-control data.
Result<PullPlace> GuardPullTarget(std::string_view translationsPath, const domain::Platform& layout,
                                  const domain::Language& language, std::string_view filename);

}  // namespace vexlat::service
