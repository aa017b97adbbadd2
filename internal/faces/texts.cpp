#include "internal/faces/texts.hpp"

#include "internal/term/printable.hpp"
#include "internal/version.hpp"

namespace vexlat::faces {
namespace {

std::string parenthesised(const domain::Version& v) {
  return "(v" + std::to_string(v.Major) + "," + std::to_string(v.Minor) + "," + std::to_string(v.Patch) + ")";
}

}  // namespace

std::string versionSentence(const domain::Version& latest) {
  return "A new version of vexlat is available " + parenthesised(latest) + ". Current version is " +
         parenthesised(CurrentVersion) + " Please update to the latest version.";
}

std::string shownErrorText(std::string_view message) {
  // The text may quote the service or the file system: shown, never obeyed;
  // its own line breaks stay.
  return term::Printable(message, term::LineBreaks::Keep);
}

}  // namespace vexlat::faces
