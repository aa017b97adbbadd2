// Libraries through the Windows loader (CMake picks this file; POSIX systems
// get a sibling).
#include <windows.h>

#include "internal/core/network/library_loader.hpp"
#include "internal/sys/windows.hpp"

namespace vexlat::network {

Result<LoadedLibrary*> OpenLibrary(const char* file) {
  const std::wstring name = sys::Wide(file);
  if (name.empty()) return Fail(sys::WinErrorText("opening", file, ERROR_INVALID_NAME));
  // A bare name is looked for beside the program and in the system folder
  // only: a libcurl.dll planted in the working folder is never loaded.
  HMODULE library =
      LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return Fail(sys::WinErrorText("opening", file, GetLastError()));
  return reinterpret_cast<LoadedLibrary*>(library);
}

Result<AnyFunction> FindFunction(LoadedLibrary* library, const char* name) {
  FARPROC function = GetProcAddress(reinterpret_cast<HMODULE>(library), name);
  if (function == nullptr) return Fail(sys::WinErrorText("finding", name, GetLastError()));
  return reinterpret_cast<AnyFunction>(function);
}

void CloseLibrary(LoadedLibrary* library) { FreeLibrary(reinterpret_cast<HMODULE>(library)); }

}  // namespace vexlat::network
