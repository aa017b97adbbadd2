#pragma once

#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace vexlat::file {

// The base64 part of `text`: what follows the first "," when the part before
// it contains ";base64" (a data URL), otherwise the whole text.
std::string_view StripDataUrl(std::string_view text);

// Standard base64 with "=" padding required; CR and LF are skipped anywhere.
Result<std::string> DecodeBase64(std::string_view text);

// StripDataUrl, then DecodeBase64: the bytes that SaveBase64ToFile writes.
Result<std::string> DecodePayload(std::string_view text);

}  // namespace vexlat::file
