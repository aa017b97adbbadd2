#pragma once

#include <string>
#include <string_view>

// Path elements a pull must never write through, compared as case-folding file
// systems and git's own path guard compare them.
namespace vexlat::service {

// `element` with ASCII letters in lower case and the zero-width code points
// that HFS+ ignores in names (U+200C..U+200F, U+202A..U+202E, U+206A..U+206F,
// U+FEFF) dropped: ".Git", ".g\u200Cit" and ".git" name one folder on macOS.
std::string FoldName(std::string_view element);

// ".git", ".hg", ".svn" or ".bzr", folded.
bool IsVersionControlName(std::string_view element);

// "vexlat.json", folded.
bool IsConfName(std::string_view element);

}  // namespace vexlat::service
