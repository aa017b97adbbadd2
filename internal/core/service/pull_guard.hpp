#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/core/domain/records.hpp"
#include "internal/core/error.hpp"

// The one guard of the pull: the service names a file, never a place.
namespace vexlat::service {

// Where a pulled file is written.
struct PullPlace {
  // The translations path up to and including its last "/", as the user wrote
  // it ("\" written "/"); empty for the working folder.
  std::string containingFolder;
  // The target below it: "/"-separated, no ".", ".." or empty element.
  std::string relativePath;
  // The elements of `relativePath`, as they were judged, for the writer to walk.
  std::vector<std::string> elements;
};

// Before a language's request: whether the values that make its folder may
// make one. The language code is a code (pull_names.hpp: IsLanguageCode); of
// the layout fields in use, the separator is "", "-", "_", "." or "/" (so the
// folder part is at most two folders) and the prefix and suffix are one
// folder name each; the folder they make, run on from the translations path,
// is judged as GuardPullTarget judges it, and under a translations path ending
// in "res/" it is Android's values or values-*. The error names the value.
Status GuardLanguageFolder(std::string_view translationsPath, const domain::Platform& layout,
                           const domain::Language& language);

// Decides where the file the service named `filename` goes for `language`, or
// refuses it with an error that names the file as sent (line breaks escaped) and
// says why. Nothing here touches the disk: the write itself walks below the
// containing folder without following links. The language's values are judged
// first (GuardLanguageFolder, whose error names the value).
//
// The user's translations path is theirs ("\" in it is a separator on every
// system), save version-control data. What the service supplied (the file name,
// and the language's folder part, built from the language code and the layout
// fields) is judged as the file system will see it: every element of the joined
// path that holds a byte of it is judged whole, after the concatenation
// ("." + "envrc" is ".envrc"). The service's part may not
// - begin with "/", hold a control character, DEL, "\" or ":" (separators and
//   streams on Windows), nor have a "." or ".." element: a pull never climbs,
//   so the file stays in its language folder, the translations path followed
//   by the folder part (so "locales" with a flat layout writes "localesfr.json"
//   in the working folder);
// - have an element that begins with "." (hidden) or ends in "." or " ", that
//   names version-control data, vexlat.json, a Windows device or short name, a
//   folder of code (node_modules ...), or holds other characters than letters,
//   marks, digits, ".", "_", "-", "+", "@" and inner spaces;
// - name a file that a tool runs or obeys where that tool reads it: anywhere,
//   in the working folder, a config folder or a Java classpath root (pull_formats.hpp);
// - end in anything but a translation format; below res/, lie outside
//   Android's values and values-* folders;
// - for the formats that are code: name a subfolder of its own, be a test,
//   story or benchmark by its words, have a name a framework loads, lie below
//   a run of folders whose code a framework loads (the translations path
//   included), or fail to name its language in its words or language folder.
// Names are compared with full Unicode case folding and without the code points
// that HFS+ ignores.
Result<PullPlace> GuardPullTarget(std::string_view translationsPath, const domain::Platform& layout,
                                  const domain::Language& language, std::string_view filename);

// Whether the platform's default translations path, which the service offers,
// may be offered to the user as it stands: judged by the rules for the
// service's part of a path (relative, no "." or ".." element, nothing hidden,
// nothing listed, no "\", the names' characters), and it must name a
// translations folder: its last folder is one that frameworks document for
// translations (pull_formats.hpp: kTranslationFolders) and it holds no run of
// folders whose code a framework loads. The error says why not.
Status GuardDefaultPath(std::string_view defaultPath);

}  // namespace vexlat::service
