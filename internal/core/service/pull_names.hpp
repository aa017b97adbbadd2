#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the pull's guard reads a name: folded as a case-insensitive file system
// compares it, matched against the tables' patterns (pull_formats.hpp), split
// into words, and judged by the characters and shapes that service values may have.
namespace vexlat::service {

// `name` with full Unicode case folding ("ſ" and "K" (Kelvin) fold to ASCII)
// and without the code points that HFS+ ignores (".g\u200Cit" is ".git" on
// macOS); a byte that is no valid UTF-8 stays as it is.
std::string Fold(std::string_view name);

// Whether the folded `name` matches `pattern`, where "*" stands for any run of characters.
bool Matches(std::string_view pattern, std::string_view name);

// CON, NUL, AUX, PRN, CONIN$, CONOUT$, CLOCK$, and COM or LPT with a digit
// from 0 to 9 or a superscript 1, 2 or 3, with any extension (and the spaces
// Windows drops before it), of a folded name.
bool IsDevice(std::string_view folded);

// The shape of a Windows 8.3 short name ("GIT~1", "PROGRA~1.TXT"): up to six
// characters, "~", digits, and an extension of up to three. Such a name may be
// another file's alias (git's NTFS protection refuses them the same way); a
// longer run of digits than Windows makes is refused all the same.
bool IsShortName(std::string_view name);

// Whether a name holds only Unicode letters and marks, decimal digits, ".",
// "_", "-", "+", "@" and spaces between other characters: what the names
// of translation files and their language folders are made of.
bool HasOnlyNameCharacters(std::string_view name);

// The words of a name or a code, folded: split at "-", "_", ".", "+", "@" and
// spaces, and where a lower-case letter meets an upper-case one
// ("app_zhHans" is app, zh, hans).
std::vector<std::string> Words(std::string_view text);

// A language code: 1 to 8 letters ("Base" among them), then parts of 1 to 8
// letters or digits, each after one of "-", "_", "+", "@" or "." (BCP 47,
// Android's "b+sr+Latn", POSIX's "sr@latin" and "en_US.UTF-8").
bool IsLanguageCode(std::string_view code);

}  // namespace vexlat::service
