#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Text across the Windows API's wide calls, for the Windows files of every
// layer (built for Windows only).
namespace vexlat {

// `utf8` as UTF-16; empty when it is not valid UTF-8.
std::wstring WideFromUtf8(std::string_view utf8);

// The system's text for an error code, without its closing line break.
std::string SystemErrorText(DWORD code);

}  // namespace vexlat
