#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text from outside the program (names, messages, file names) made harmless to
// show: a terminal acts on control characters, so they must never reach it raw;
// a CI system's log reader acts on its markers; and no secret may be shown, so
// text quoting one (a library's message, an answer echoing a request) hides it.
// The one printer of the program: every line that holds outside bytes, on a
// screen or in a log, goes through Printable.
namespace term {

enum class LineBreaks { Escape, Keep };

// Every byte a terminal could act on or misread written as a visible \xNN, the
// bytes as received: C0 controls, DEL, the C1 controls U+0080..U+009F (two bytes
// each in UTF-8) and every byte that is not part of valid UTF-8. Characters that
// show nothing or would make the text read other than it is written as
// \u{XXXX} (uppercase, four digits or more): format characters (Unicode category
// Cf: bidi controls, zero-width marks, the BOM), the line and paragraph
// separators U+2028 and U+2029, the Hangul fillers and every other
// Default_Ignorable_Code_Point; but not where they are part of what is seen: a
// variation selector right after the visible character it applies to, a ZWJ or
// ZWNJ inside an emoji or a word (after a visible character of its grapheme
// cluster, before a letter, a mark or a pictograph), the grapheme joiner and
// other ignorable marks after a visible character of their cluster, and the
// tags of an emoji tag sequence. All other text stays as it is; "\n" stays as
// well when asked, for texts of several lines, and then "\r\n" and a bare "\r"
// are line ends too (a log reader starts a line at either), written "\n".
//
// The markers that CI systems' log readers obey anywhere in a line (Azure
// Pipelines' "##vso[", TeamCity's "##teamcity[", GitHub's "::command::" and
// "##[group]") are broken: in each run of "#" or ":" every second one is written
// \x23 or \x3a, so no two stand side by side.
//
// Every secret of the source set by SetSecretsSource is written "***" first,
// wherever it stands. What Printable returns is its own result again.
std::string Printable(std::string_view text, LineBreaks lineBreaks = LineBreaks::Escape);

// Where Printable learns the secrets: the program's edge sets it once, before
// any thread prints, and Printable asks it on every call, so a secret known only
// later (a key typed into a form) is hidden from then on. Values shorter than 4
// bytes are not hidden: they would blank out ordinary words. Null: none.
using SecretsSource = std::vector<std::string> (*)();
void SetSecretsSource(SecretsSource source);

// The same bytes and characters dropped instead: for text that is edited rather
// than quoted, where an invisible character would be kept without being seen.
std::string WithoutControls(std::string_view text);

}  // namespace term
