#pragma once

#include <string>
#include <string_view>

namespace vexlat::domain {

// `text` from outside (a file name the service sent) made fit for an error: its
// line breaks (LF, VT, FF, CR, U+0085, U+2028, U+2029) written as the screens'
// own escapes (\xNN, \u{2028}), so a name can neither add lines to the error
// nor reorder them. Every other byte stays for the screen to show.
std::string EscapedLineBreaks(std::string_view text);

// The same between double quotes.
std::string Quoted(std::string_view text);

}  // namespace vexlat::domain
