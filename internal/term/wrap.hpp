#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace term {

// The text's lines: split at each '\n', a '\r' ending a line dropped (CRLF
// text). Always at least one line; a text ending in '\n' ends with an
// empty line.
std::vector<std::string> SplitLines(std::string_view text);

// The text broken into lines of at most `width` columns, measured as
// StringWidth measures them, so that nothing has to be cut: lines break at
// spaces where they can, and inside a word only where the word alone is wider
// than a line. The text's own line breaks stay; the spaces at a break are
// dropped, every other run of spaces is kept. A character wider than `width`
// stands alone on its line. For plain text: escape sequences are dropped.
// A width of 0 or less means unknown: the text's own lines, unwrapped.
std::vector<std::string> WrapToWidth(std::string_view text, int width);

}  // namespace term
