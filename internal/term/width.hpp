#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace term {

// Columns that one line of text takes on a terminal: escape sequences count
// zero, grapheme clusters are measured as a whole (utf8proc), wide characters
// and emoji take two columns, and so does a character followed by U+FE0F.
int StringWidth(std::string_view text);

// The line cut so that it takes at most `width` columns. Escape sequences are
// kept, also those after the cut, so that a closing reset still applies; a wide
// character that would straddle the edge is dropped whole.
std::string TruncateToWidth(std::string_view line, int width);

// Columns of one grapheme cluster (no escape sequences inside).
int ClusterWidth(std::string_view cluster);

// The text split into grapheme clusters; invalid UTF-8 bytes become U+FFFD.
// At most `limit` clusters: the text past them is not even read.
std::vector<std::string> SplitClusters(std::string_view text, std::size_t limit = SIZE_MAX);

// Length of the escape sequence at the start of `text` (which starts with ESC),
// or 0 when it is incomplete: CSI, OSC/DCS/APC strings up to BEL or ST, and
// two-byte escapes.
std::size_t EscapeLength(std::string_view text);

}  // namespace term
